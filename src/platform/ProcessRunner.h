// Runs an outside program with an argument list (never through a shell) and streams its output.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rq {

enum class ProcessChannel { StandardOutput, StandardError };

struct ProcessRequest {
    std::string program;                 // full path of the program file, UTF-8
    std::vector<std::string> arguments;  // UTF-8, each handed to the program as it stands
    std::string workingFolder;           // UTF-8
};

struct ProcessOutcome {
    bool started = false;
    bool stopped = false;  // ended by stop()
    int exitCode = -1;     // the program's exit code; -1 when it was stopped, crashed or never started
    std::string error;     // why it could not be started (UTF-8)
};

class ProcessRunner {
public:
    using OutputHandler = std::function<void(ProcessChannel channel, std::string_view bytes)>;

    virtual ~ProcessRunner() = default;
    // Starts the program with standard input empty and runs it to its end. Its output reaches onOutput in
    // chunks as it arrives; meanwhile events keep being handled (through the runner's EventPump), so a
    // handler may call stop(). Returns when the program has ended and all its output was handed on.
    virtual ProcessOutcome run(const ProcessRequest& request, const OutputHandler& onOutput) = 0;
    // Ends the running program at once; nothing when none runs.
    virtual void stop() = 0;
    virtual bool running() const = 0;
};

}  // namespace rq
