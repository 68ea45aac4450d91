/*
 * Plays a prepared list of output chunks as if a program ran, waiting on the event pump. Work done
 * by the pump may call stop, which only sets a flag; the wait loop sees it and run ends with exit
 * code -1.
 */
#include "platform/fake/ScriptedProcessRunner.h"

#include <algorithm>

namespace rq {

namespace {
constexpr int SliceMs = 10;
}

bool ScriptedProcessRunner::waitUnlessStopped(int ms)
{
    // A wait of 25 ms is cut into 10, 10 and 5.
    while (ms > 0 && !stopped_) {
        const int step = std::min(ms, SliceMs);
        pump_.delay(step);
        ms -= step;
    }
    return !stopped_;
}

ProcessOutcome ScriptedProcessRunner::run(const ProcessRequest& request, const OutputHandler& onOutput)
{
    requests.push_back(request);
    ProcessOutcome outcome;
    if (failToStart || running_) {
        outcome.error = running_ ? "already running" : startError;
        return outcome;
    }
    outcome.started = true;
    running_ = true;
    // Cleared before onStart, so a stop made from that callback counts.
    stopped_ = false;
    if (onStart)
        onStart();
    for (const Step& step : script) {
        if (!waitUnlessStopped(step.afterMs))
            break;
        onOutput(step.channel, step.bytes);
        pump_.processMessages();
    }
    waitUnlessStopped(silentAtEndMs);
    running_ = false;
    outcome.stopped = stopped_;
    outcome.exitCode = stopped_ ? -1 : exitCode;
    return outcome;
}

void ScriptedProcessRunner::stop()
{
    ++stopCalls;
    if (running_)
        stopped_ = true;
}

}  // namespace rq
