#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/RecordedRequest.h"
#include "support/StandInService.h"

namespace pellora::test {

// A plain-HTTP service on 127.0.0.1 for the few services the kit reaches without TLS: routes
// registered by the test, every request recorded with its header lines as sent. Started by the
// constructor, stopped by the destructor.
class PlainHttpStandIn {
public:
    using Handler = std::function<StandInAnswer(const RecordedRequest&)>;

    PlainHttpStandIn();
    ~PlainHttpStandIn();
    PlainHttpStandIn(const PlainHttpStandIn&) = delete;
    PlainHttpStandIn& operator=(const PlainHttpStandIn&) = delete;

    int port() const;
    // "127.0.0.1:port"
    std::string address() const;
    // "http://127.0.0.1:port"
    std::string url() const;

    // An exact path without the query; other requests get 404.
    void route(const std::string& method, const std::string& path, Handler handler);

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    void clearRequests();

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pellora::test
