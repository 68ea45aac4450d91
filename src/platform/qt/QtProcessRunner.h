// ProcessRunner on QProcess: output is polled between short EventPump delays, so the window stays live.
#pragma once
#include "platform/EventPump.h"
#include "platform/ProcessRunner.h"

class QProcess;

namespace rq {

class QtProcessRunner : public ProcessRunner {
public:
    // Pause between two looks at the program's output (events are handled meanwhile).
    static constexpr int OutputPollMs = 10;
    // Longest wait for the program to go after it was killed while the application closes.
    static constexpr int KillWaitMs = 3000;

    explicit QtProcessRunner(EventPump& pump) : pump_(pump) {}
    ~QtProcessRunner() override;
    QtProcessRunner(const QtProcessRunner&) = delete;
    QtProcessRunner& operator=(const QtProcessRunner&) = delete;

    ProcessOutcome run(const ProcessRequest& request, const OutputHandler& onOutput) override;
    void stop() override;
    bool running() const override { return process_ != nullptr; }

private:
    EventPump& pump_;
    QProcess* process_ = nullptr;  // the running program, owned by run()
    bool stopped_ = false;
};

}  // namespace rq
