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

HttpResult QtHttpClient::get(const HttpRequest& request, HttpReceiver& receiver)
{
    if (running_)
        return {HttpResult::Outcome::Busy, 0};
    const QUrl url(QString::fromUtf8(request.url.data(), static_cast<qsizetype>(request.url.size())));
    // The manager would also read file:, qrc: and data: URLs; a URL from a downloaded list must
    // never reach a local file.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {HttpResult::Outcome::Failed, TransportFailureStatus};
    running_ = true;

    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::UserAgentHeader, QByteArray::fromStdString(request.userAgent));
    req.setRawHeader("Accept", QByteArray::fromStdString(request.accept));
    req.setTransferTimeout(TransferTimeoutMs);
    if (!request.userName.empty()) {
        // Sent with the request itself (RFC 7617), not only after a challenge.
        const QByteArray pair = QByteArray::fromStdString(request.userName + ":" + request.password);
        req.setRawHeader("Authorization", "Basic " + pair.toBase64());
        // The credentials never follow a redirect to another host.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    }

    QNetworkReply* reply = manager_.get(req);
    reply_ = reply;
    bool finished = false;
    bool begun = false;
    bool refused = false;
    int status = 0;

    auto statusOf = [reply] {
        const QVariant v = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return v.isValid() ? v.toInt() : 0;
    };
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
        if (refused || status <= 0 || status >= 400)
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
        if (pump_.terminating())
            reply->abort();
        pump_.delay(PollIntervalMs);
    }

    status = statusOf();
    const QNetworkReply::NetworkError error = reply->error();
    // An empty body is a document all the same.
    if (!begun && !refused && error == QNetworkReply::NoError && status > 0 && status < 400)
        beginDocument();
    if (begun)
        receiver.docEnd();
    reply->disconnect();  // the handlers above refer to this call's locals
    reply_ = nullptr;
    reply->deleteLater();
    running_ = false;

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
