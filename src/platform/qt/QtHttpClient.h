// HttpClient on QNetworkAccessManager: no proxy, no cache, waits through the EventPump.
#pragma once
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include "platform/EventPump.h"
#include "platform/HttpClient.h"

class QNetworkReply;

namespace rq {

class QtHttpClient : public HttpClient {
public:
    // A request that receives nothing for this long is aborted (a transport failure).
    static constexpr int TransferTimeoutMs = 30000;
    // The wait between looks at the running request; events are handled meanwhile.
    static constexpr int PollIntervalMs = 5;
    // The most of a body that the network layer holds before it is handed on.
    static constexpr qint64 ReadBufferBytes = 1024 * 1024;
    // Redirects followed with the login; one more fails the request as a transport failure.
    static constexpr int MaxLoginRedirects = 20;

    // A redirect from a request with the login keeps it only to the same scheme, host and port
    // (the default port when none is written): never to another host, nor from https to http.
    static bool KeepsLogin(const QUrl& from, const QUrl& to);

    explicit QtHttpClient(EventPump& pump);
    ~QtHttpClient() override;

    HttpResult get(const HttpRequest& request, HttpReceiver& receiver) override;
    void abort() override;
    bool busy() const override { return running_; }

private:
    // One GET; a redirect of a request with the login is not followed but handed back in redirect.
    HttpResult runOnce(const QUrl& url, const HttpRequest& request, bool withCredentials, HttpReceiver& receiver,
                       QUrl& redirect);

    EventPump& pump_;
    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
    bool running_ = false;
};

}  // namespace rq
