/*
 * Resolves one host name at a time through QHostInfo and reports a single address. done_ doubles
 * as the pending flag: start fills it, and cancel or finished empties it before making the call,
 * so the completion runs once and may itself start the next lookup.
 */
#include "platform/qt/QtHostLookup.h"

#include <QHostAddress>
#include <utility>

namespace rq {

QtHostLookup::~QtHostLookup()
{
    if (done_)
        QHostInfo::abortHostLookup(id_);
}

bool QtHostLookup::start(const std::string& host, Done done)
{
    if (done_)
        return false;
    done_ = std::move(done);
    id_ = QHostInfo::lookupHost(QString::fromStdString(host), this, [this](const QHostInfo& info) { finished(info); });
    return true;
}

void QtHostLookup::cancel()
{
    if (!done_)
        return;
    QHostInfo::abortHostLookup(id_);
    Done d = std::move(done_);
    done_ = nullptr;
    d(Cancelled, std::string());
}

void QtHostLookup::finished(const QHostInfo& info)
{
    // Ignores a late result of a lookup that was cancelled or replaced.
    if (!done_ || info.lookupId() != id_)
        return;
    Done d = std::move(done_);
    done_ = nullptr;
    const QList<QHostAddress> addresses = info.addresses();
    if (info.error() != QHostInfo::NoError || addresses.isEmpty()) {
        d(info.error() == QHostInfo::HostNotFound || addresses.isEmpty() ? NotFound : Failed, std::string());
        return;
    }
    // The first IPv4 address wins; without one, the first address in the list stays.
    QHostAddress chosen = addresses.first();
    for (const QHostAddress& a : addresses) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            chosen = a;
            break;
        }
    }
    d(0, chosen.toString().toStdString());
}

}  // namespace rq
