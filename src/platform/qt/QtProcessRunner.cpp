/*
 * Runs one external program at a time and blocks in run until it ends, handing on its output as it
 * comes. Between reads run lets the event pump work, so a handler may call stop, which kills the
 * program; the loop then finds it gone. process_ points at a local of run and marks the runner as
 * busy.
 */
#include "platform/qt/QtProcessRunner.h"

#include <QProcess>
#include <QStringList>

namespace rq {

namespace {

// Hands on whatever either channel holds; true when there was something.
bool drain(QProcess& p, const ProcessRunner::OutputHandler& onOutput)
{
    bool any = false;
    // Standard error goes first, so the order in which the program wrote to the two channels is
    // not kept.
    for (const ProcessChannel channel : {ProcessChannel::StandardError, ProcessChannel::StandardOutput}) {
        const QByteArray bytes =
            channel == ProcessChannel::StandardError ? p.readAllStandardError() : p.readAllStandardOutput();
        if (bytes.isEmpty())
            continue;
        any = true;
        onOutput(channel, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    return any;
}

}  // namespace

QtProcessRunner::~QtProcessRunner()
{
    stop();
}

ProcessOutcome QtProcessRunner::run(const ProcessRequest& request, const OutputHandler& onOutput)
{
    ProcessOutcome outcome;
    if (process_) {
        outcome.error = "A program is already running";
        return outcome;
    }
    QProcess p;
    QStringList args;
    for (const std::string& a : request.arguments)
        args << QString::fromStdString(a);
    p.setProgram(QString::fromStdString(request.program));
    p.setArguments(args);
    p.setWorkingDirectory(QString::fromStdString(request.workingFolder));
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // A program that reads its input meets end of file at once instead of waiting for ever.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QIODevice::ReadOnly);
    // process_ is still null here, so a failed start leaves the runner free.
    if (!p.waitForStarted()) {
        outcome.error = p.errorString().toStdString();
        return outcome;
    }
    outcome.started = true;
    process_ = &p;
    stopped_ = false;

    // Whatever leaves this function (also an exception from onOutput), the program does not outlive it.
    struct Reset {
        QtProcessRunner& r;
        ~Reset()
        {
            // This object is declared after p and so destroyed before it, while process_ still
            // points at a live QProcess.
            if (r.process_ && r.process_->state() != QProcess::NotRunning) {
                r.process_->kill();
                r.process_->waitForFinished(KillWaitMs);
            }
            r.process_ = nullptr;
        }
    } reset{*this};

    for (;;) {
        const bool had = drain(p, onOutput);
        if (p.state() == QProcess::NotRunning) {
            // The last bytes may have come in after the read above, so both channels are emptied
            // before leaving.
            while (drain(p, onOutput)) {
            }
            break;
        }
        if (pump_.terminating()) {
            // The application closes: nested event loops may no longer wait, so end the program here.
            stopped_ = true;
            p.kill();
            p.waitForFinished(KillWaitMs);
            // Goes round again to hand on output still in the buffers.
            continue;
        }
        // After output more may follow at once, so the pause is skipped.
        if (had)
            pump_.processMessages();
        else
            pump_.delay(OutputPollMs);
    }
    outcome.stopped = stopped_;
    // The exit code has no meaning after a kill or a crash.
    outcome.exitCode = (stopped_ || p.exitStatus() != QProcess::NormalExit) ? -1 : p.exitCode();
    return outcome;
}

void QtProcessRunner::stop()
{
    // A program that has already ended by itself does not count as stopped.
    if (!process_ || process_->state() == QProcess::NotRunning)
        return;
    stopped_ = true;
    process_->kill();
}

}  // namespace rq
