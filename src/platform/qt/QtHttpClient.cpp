#include "platform/qt/QtHttpClient.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace rq {

QtHttpClient::QtHttpClient(EventPump& pump) : pump_(pump)
{
    manager_.setProxy(QNetworkProxy::NoProxy);
}

QtHttpClient::~QtHttpClient()
{
    if (reply_)
        reply_->abort();
}

namespace {

bool isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

bool QtHttpClient::KeepsLogin(const QUrl& from, const QUrl& to)
{
    const QString scheme = from.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return isWebUrl(from) && isWebUrl(to) && to.scheme().toLower() == scheme && to.host() == from.host() &&
           !to.host().isEmpty() && to.port(defaultPort) == from.port(defaultPort) && to.userInfo().isEmpty();
}

HttpResult QtHttpClient::get(const HttpRequest& request, HttpReceiver& receiver)
{
    if (running_)
        return {HttpResult::Outcome::Busy, 0};
    QUrl url(QString::fromUtf8(request.url.data(), static_cast<qsizetype>(request.url.size())));
    // The manager would also read file:, qrc: and data: URLs; a URL from a downloaded list must
    // never reach a local file.
    if (!isWebUrl(url))
        return {HttpResult::Outcome::Failed, TransportFailureStatus};
    running_ = true;
    // The login goes with the first request and along redirects that KeepsLogin allows; once
    // dropped, further redirects are followed without it to whatever host they name.
    bool withCredentials = !request.userName.empty();
    HttpResult result;
    for (int redirects = 0;; ++redirects) {
        QUrl redirect;
        result = runOnce(url, request, withCredentials, receiver, redirect);
        if (redirect.isEmpty())
            break;
        if (!isWebUrl(redirect) || redirects == MaxLoginRedirects) {
            result = {HttpResult::Outcome::Failed, TransportFailureStatus};
            break;
        }
        withCredentials = KeepsLogin(url, redirect);
        url = redirect;
    }
    running_ = false;
    return result;
}

HttpResult QtHttpClient::runOnce(const QUrl& url, const HttpRequest& request, bool withCredentials,
                                 HttpReceiver& receiver, QUrl& redirect)
{
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::UserAgentHeader, QByteArray::fromStdString(request.userAgent));
    req.setRawHeader("Accept", QByteArray::fromStdString(request.accept));
    req.setTransferTimeout(TransferTimeoutMs);
    if (withCredentials) {
        // Sent with the request itself (RFC 7617), not only after a challenge.
        const QByteArray pair = QByteArray::fromStdString(request.userName + ":" + request.password);
        req.setRawHeader("Authorization", "Basic " + pair.toBase64());
        // The manager would copy the header into a redirected request: the caller follows it instead.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    }

    QNetworkReply* reply = manager_.get(req);
    // Without a bound the network layer reads ahead of the receiver and keeps what it read: a large
    // or endless body would be held in memory. With it, reading pauses while this much waits for
    // the receiver, so the body streams through in blocks of about that size at most.
    reply->setReadBufferSize(ReadBufferBytes);
    reply_ = reply;
    bool finished = false;
    bool begun = false;
    bool refused = false;
    int status = 0;

    auto statusOf = [reply] {
        const QVariant v = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return v.isValid() ? v.toInt() : 0;
    };
    // A redirect that this call follows itself carries no document.
    auto followed = [&] { return withCredentials && isRedirect(status) && reply->hasRawHeader("Location"); };
    // The body goes to the receiver only for a response below 400; an error page is dropped.
    auto beginDocument = [&] {
        begun = true;
        const QByteArray type = reply->rawHeader("Content-Type");
        if (!receiver.docBegin({status, type.toStdString()})) {
            refused = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        status = statusOf();
        const QByteArray block = reply->readAll();
        if (refused || status <= 0 || status >= 400 || followed())
            return;
        if (!begun) {
            beginDocument();
            if (refused)
                return;
        }
        if (!receiver.docData(std::string_view(block.constData(), static_cast<std::size_t>(block.size())))) {
            refused = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [&] { finished = true; });

    while (!finished) {
        // The program ends: no wait is left to let the request finish, it fails at once.
        if (pump_.terminating()) {
            reply->abort();
            break;
        }
        pump_.delay(PollIntervalMs);
    }

    status = statusOf();
    const QNetworkReply::NetworkError error = reply->error();
    const bool redirected = !refused && error == QNetworkReply::NoError && followed();
    if (redirected)
        redirect = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
    // An empty body is a document all the same.
    if (!redirected && !begun && !refused && error == QNetworkReply::NoError && status > 0 && status < 400)
        beginDocument();
    if (begun)
        receiver.docEnd();
    reply->disconnect();  // the handlers above refer to this call's locals
    reply_ = nullptr;
    reply->deleteLater();

    if (redirected)
        return {HttpResult::Outcome::Ok, status};
    if (status >= 400)
        return {HttpResult::Outcome::Failed, status};
    if (refused)
        return {HttpResult::Outcome::Failed, status};
    if (error != QNetworkReply::NoError || status <= 0)
        return {HttpResult::Outcome::Failed, TransportFailureStatus};
    return {HttpResult::Outcome::Ok, status};
}

void QtHttpClient::abort()
{
    if (reply_)
        reply_->abort();
}

}  // namespace rq
