// Runs the rq-devsim program on a pseudo-terminal for end-to-end tests.
#pragma once
#include <QProcess>
#include <csignal>
#include <sys/types.h>
#include <QStringList>
#include <string>

namespace rq::test {

class DevsimProcess {
public:
    explicit DevsimProcess(const QStringList& args = {})
    {
        process_.setProgram(QStringLiteral(RQ_DEVSIM_PROGRAM));
        process_.setArguments(args);
        process_.start();
        if (process_.waitForStarted(5000) && process_.waitForReadyRead(5000)) {
            path_ = QString::fromLocal8Bit(process_.readLine()).trimmed().toStdString();
        }
    }
    ~DevsimProcess() { stop(); }
    void stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(3000))
                process_.kill();
            process_.waitForFinished(1000);
        }
    }
    // Ends the simulated board at once, paused or not (its end of the pseudo-terminal goes away).
    void kill()
    {
        process_.kill();
        process_.waitForFinished(3000);
    }
    // Pauses or resumes the simulated board (it stops answering while paused).
    void pause() { ::kill(static_cast<pid_t>(process_.processId()), SIGSTOP); }
    void resume() { ::kill(static_cast<pid_t>(process_.processId()), SIGCONT); }
    const std::string& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

private:
    QProcess process_;
    std::string path_;
};

}  // namespace rq::test
