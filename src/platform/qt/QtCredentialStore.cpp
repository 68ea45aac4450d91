/*
 * Reads and writes secrets through QtKeychain jobs and turns their asynchronous answer into a
 * plain return value. read and write each build a job and hand it to runJob, which waits in a
 * nested event loop, so other handlers can run before the call returns. Without
 * RQ_HAVE_QTKEYCHAIN, read finds nothing and write reports failure.
 */
#include "platform/qt/QtCredentialStore.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <type_traits>

#ifdef RQ_HAVE_QTKEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace rq {

QtCredentialStore::QtCredentialStore(std::string service) : service_(QString::fromStdString(service)) {}

#ifdef RQ_HAVE_QTKEYCHAIN

namespace {

struct JobOutcome {
    bool done = false;
    bool ok = false;
    QString text;
};

// Runs a job to its end (or the time-out) while events are handled. The job deletes itself when it
// finishes, so one that outlives the time-out is no danger.
template <class Job> std::shared_ptr<JobOutcome> runJob(Job* job)
{
    // Shared with the handler, which may still write to it after a time-out has ended runJob.
    auto outcome = std::make_shared<JobOutcome>();
    QEventLoop loop;
    // Turns null when the loop is destroyed, so a late finish does not touch a dead local.
    QPointer<QEventLoop> guard(&loop);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, guard, job](QKeychain::Job*) {
        outcome->done = true;
        outcome->ok = job->error() == QKeychain::NoError;
        if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>) {
            if (outcome->ok)
                outcome->text = job->textData();
        }
        if (guard)
            guard->quit();
    });
    QTimer::singleShot(QtCredentialStore::JobTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A quit that came before exec has no effect, so entering the loop for a finished job would
    // wait out the 10000 ms.
    if (!outcome->done)
        loop.exec();
    return outcome;
}

}  // namespace

std::optional<std::string> QtCredentialStore::read(const std::string& key)
{
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(QString::fromStdString(key));
    const auto outcome = runJob(job);
    if (!outcome->done || !outcome->ok)
        return std::nullopt;
    return outcome->text.toStdString();
}

bool QtCredentialStore::write(const std::string& key, const std::string& secret)
{
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(QString::fromStdString(key));
    job->setTextData(QString::fromStdString(secret));
    const auto outcome = runJob(job);
    // After a time-out this is false, though the job may still store the secret later.
    return outcome->done && outcome->ok;
}

#else

std::optional<std::string> QtCredentialStore::read(const std::string&)
{
    return std::nullopt;
}

bool QtCredentialStore::write(const std::string&, const std::string&)
{
    return false;
}

#endif

}  // namespace rq
