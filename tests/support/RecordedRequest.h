#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pellora::test {

// Header lines as they arrived: name and value, in order, duplicates kept.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request as a stand-in service received it.
struct RecordedRequest {
    std::string method;
    // Path and query exactly as sent.
    std::string target;
    HeaderList headers;
    // After any chunked transfer coding.
    std::string body;
    std::string localAddress;
    int localPort = 0;
    std::string remoteAddress;
    int remotePort = 0;
    // The same for every request on one connection.
    long connectionId = 0;
    // Result word of a failed signature check; "" when it passed or the route is not signed.
    std::string checkFailure;

    // The target up to '?'.
    std::string path() const;
    // The target after '?', "" when it has none.
    std::string query() const;
    // The percent-decoded value of the first query pair of that name; "" when absent.
    std::string queryValue(const std::string& name) const;

    // Header names compare ignoring ASCII case.
    bool hasHeader(const std::string& name) const;
    // The first value, "" when absent.
    std::string header(const std::string& name) const;
    std::vector<std::string> headerValues(const std::string& name) const;
    std::vector<std::string> headerNames() const;

    // Reads "METHOD target VERSION" and the header lines of a request head (up to the empty line)
    // into method, target and headers; false when the head is malformed.
    static bool parseHead(const std::string& head, RecordedRequest& out);
};

// Keeps the head of the request being read on a connection (request line and header lines, as they
// arrived) from the bytes a server reads, up to the empty line that ends it.
class RequestHeadCapture {
public:
    void take(const char* data, std::size_t size);
    void restart();
    const std::string& text() const { return text_; }

private:
    std::string text_;
    bool complete_ = false;
};

}  // namespace pellora::test
