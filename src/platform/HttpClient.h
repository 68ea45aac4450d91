// Blocking HTTP GET that keeps handling events while it waits; the body streams to a receiver.
#pragma once
#include <string>
#include <string_view>

namespace rq {

struct HttpRequest {
    std::string url;        // absolute http:// or https:// URL, UTF-8; any other fails as a transport failure
    std::string userAgent;  // "User-Agent" header
    std::string accept;     // "Accept" header
    // Not empty: HTTP Basic authentication (UTF-8), sent with the request and along its redirects to
    // the same scheme, host and port only.
    std::string userName;
    std::string password;   // UTF-8; never logged or shown
};

struct HttpDocument {
    int status = 0;           // the response's status code
    std::string contentType;  // the Content-Type header as sent (may be empty)
};

// Where a response body goes. Only responses below status 400 are delivered (an error page is never
// stored); end follows every begin (also a refused one and an aborted request), data comes once per
// block received.
class HttpReceiver {
public:
    virtual ~HttpReceiver() = default;
    // False refuses the document: the request is aborted and fails.
    virtual bool docBegin(const HttpDocument& doc) = 0;
    // False (the block could not be stored): the request is aborted and fails.
    virtual bool docData(std::string_view block) = 0;
    virtual void docEnd() = 0;
};

struct HttpResult {
    enum class Outcome { Ok, Failed, Busy };
    Outcome outcome = Outcome::Failed;
    int status = 0;  // the response status; TransportFailureStatus when none came
    bool ok() const { return outcome == Outcome::Ok; }
};

class HttpClient {
public:
    // The status reported for a request that got no HTTP response (name not resolved, no
    // connection, connection aborted or timed out).
    static constexpr int TransportFailureStatus = 404;

    virtual ~HttpClient() = default;
    // Runs the GET and returns when it has ended; events keep being handled meanwhile. Fails for a
    // status of 400 or more, a transport failure or a refused document. A call while another
    // request runs is refused at once with Outcome::Busy.
    virtual HttpResult get(const HttpRequest& request, HttpReceiver& receiver) = 0;
    // Aborts the running request (it then fails with TransportFailureStatus); no effect when idle.
    virtual void abort() = 0;
    virtual bool busy() const = 0;
};

}  // namespace rq
