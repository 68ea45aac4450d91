// A ProcessRunner for tests: plays a script of output chunks on the EventPump's clock, then exits.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/EventPump.h"
#include "platform/ProcessRunner.h"

namespace rq {

class ScriptedProcessRunner : public ProcessRunner {
public:
    struct Step {
        int afterMs = 0;  // silence before this chunk
        ProcessChannel channel = ProcessChannel::StandardError;
        std::string bytes;
    };

    explicit ScriptedProcessRunner(EventPump& pump) : pump_(pump) {}

    ProcessOutcome run(const ProcessRequest& request, const OutputHandler& onOutput) override;
    void stop() override;
    bool running() const override { return running_; }

    std::vector<Step> script;
    int silentAtEndMs = 0;  // the program stays running this long after its last chunk
    int exitCode = 0;
    bool failToStart = false;
    std::string startError = "No such file or directory";

    std::vector<ProcessRequest> requests;  // every run asked for
    std::function<void()> onStart;         // called once the program "runs"
    int stopCalls = 0;

private:
    // Waits ms on the pump's clock in short slices; false when stopped meanwhile.
    bool waitUnlessStopped(int ms);

    EventPump& pump_;
    bool running_ = false;
    bool stopped_ = false;
};

}  // namespace rq
