#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/RecordedRequest.h"

namespace pellora::test {

// What a route answers.
struct StandInAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    // Extra header lines of the answer.
    HeaderList headers;

    static StandInAnswer json(const std::string& body, int status = 200);
    static StandInAnswer text(int status, const std::string& body,
                              const std::string& contentType = "text/plain");
};

// How one request is to go wrong. Made by the factories and combined by setting more fields: a
// replaced answer can also be gzipped, stalled or cut short, for example.
struct StandInFault {
    // Instead of the route's answer (and of its signature check).
    bool replaceAnswer = false;
    StandInAnswer answer;
    // Nothing is sent for this long (or until the service stops), then the answer follows.
    std::chrono::milliseconds stall{0};
    // The connection is reset (TCP RST) before any byte of the answer.
    bool resetBeforeAnswer = false;
    // Status line, headers and this many body bytes go out, then the connection is reset.
    long resetAfterBodyBytes = -1;
    // Status line, headers (announcing the whole length) and this many body bytes, then a clean
    // close: a truncated body.
    long truncateAfterBodyBytes = -1;
    // The body goes out in pieces of this many bytes with a pause before each.
    std::size_t slowChunkBytes = 0;
    std::chrono::milliseconds slowPause{0};
    // One byte in the middle of the body is changed; the length stays.
    bool corruptBody = false;
    // The body is sent gzip-compressed with "Content-Encoding: gzip".
    bool gzipBody = false;
    // Called once the request is recorded, before the route makes its answer: the request waits
    // there until it returns (a test holds a request until it has done something meanwhile).
    std::function<void()> hold;

    static StandInFault answerWith(const StandInAnswer& answer);
    static StandInFault answerWith(int status, const std::string& body,
                                   const std::string& contentType = "application/json; charset=utf-8");
    static StandInFault stallFor(std::chrono::milliseconds duration);
    static StandInFault resetBefore();
    static StandInFault resetAfter(long bodyBytes);
    static StandInFault truncateAfter(long bodyBytes);
    static StandInFault slowly(std::size_t chunkBytes, std::chrono::milliseconds pause);
    static StandInFault corrupted();
    static StandInFault gzipped();
    static StandInFault heldBy(std::function<void()> hold);
};

// An HTTPS service on loopback for tests: routes registered by the test, the services' signature
// check, every request recorded, and faults queued per request. Serves with the test CA's server
// certificate unless told otherwise; started by the constructor, stopped by the destructor.
class StandInService {
public:
    using Handler = std::function<StandInAnswer(const RecordedRequest&)>;
    enum class Auth { Signed, Unsigned };

    struct Options {
        // Loopback addresses to listen on, all with the same port.
        std::vector<std::string> addresses{"127.0.0.1"};
        // 0: a free port.
        int port = 0;
        // Empty: the test CA's server certificate.
        std::string certFile;
        std::string keyFile;
    };

    StandInService();
    explicit StandInService(const Options& options);
    ~StandInService();
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    int port() const;
    // "https://address:port", the first address when none is given.
    std::string url(const std::string& address = std::string()) const;

    // A path without the query: exact, but for segments "*", each of which matches any one
    // non-empty segment; the first route registered that matches answers. A signed route answers a
    // request that fails the signature check with the check's error instead of calling the handler.
    // Requests without a route get 404 "404 page not found".
    void route(const std::string& method, const std::string& path, Handler handler, Auth auth = Auth::Signed);
    // A route that goes before every route registered so far.
    void routeFirst(const std::string& method, const std::string& path, Handler handler,
                    Auth auth = Auth::Signed);
    // Key pairs whose signatures the check accepts.
    void addKeyPair(const std::string& accessId, const std::string& secretKey);

    // Faults are used up in the order queued, one per request: the first queued fault that matches
    // the request (any request, or only that method and path) applies to it.
    void queueFault(const StandInFault& fault);
    void queueFault(const std::string& method, const std::string& path, const StandInFault& fault);
    std::size_t pendingFaults() const;
    // Ends the stalls and pauses of the requests that have come so far: their answers go on at
    // once. A test that must act while an answer is held stalls it for long and ends the stall.
    void endStalls();

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    // The last request; an empty record when there was none.
    RecordedRequest lastRequest() const;
    // False when fewer requests than count arrived within the time-out (which only bounds a
    // failing test: on a busy machine a request may take its time).
    bool waitForRequests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
    void clearRequests();
    // TLS connections accepted so far.
    long connectionCount() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pellora::test
