// An HttpClient for tests: answers from a table of responses by URL and records every request.
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

namespace rq {

class FakeHttpClient : public HttpClient {
public:
    struct Response {
        int status = 200;
        std::string contentType;
        std::vector<std::string> blocks;  // the body, one data event per block
        bool noResponse = false;          // a transport failure: no HTTP response at all
    };

    HttpResult get(const HttpRequest& request, HttpReceiver& receiver) override;
    void abort() override;
    bool busy() const override { return running_; }

    // A URL missing from the table gets no response (a transport failure).
    std::map<std::string, Response> responses;
    std::vector<HttpRequest> requests;  // every request that was started
    int busyRefusals = 0;
    int aborts = 0;
    // Runs inside every get() after the request started and before the body arrives, as events
    // handled during a real request would (clicks, the window closing).
    std::function<void(const HttpRequest&)> duringRequest;
    // Runs after each delivered data block (block index from 0).
    std::function<void(std::size_t block)> afterBlock;

private:
    bool running_ = false;
    bool aborted_ = false;
};

}  // namespace rq
