/*
 * Feeds header lines and body chunks into an HttpResponse built on a recording sink, then checks
 * which bytes reached the sink and which stayed in memory. The response calls begin on the sink
 * with the status and headers of a 2xx answer before it hands over body bytes, and the sink's
 * return value decides whether the transfer goes on. Other answers never touch the sink.
 */
#include "core/transport/BodySink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/transport/HttpResponse.h"

namespace pellora {
namespace {

// Takes everything unless told to refuse; remembers what begin saw.
class RecordingSink : public IBodySink {
public:
    // Returning false here refuses the body: the response then takes 0 bytes and never calls
    // write.
    bool begin(int status, const std::vector<std::string>& headers) override {
        ++begins;
        statuses.push_back(status);
        lastHeaders = headers;
        return accept;
    }
    size_t write(const char* data, size_t n) override {
        body.append(data, n);
        return n;
    }

    bool accept = true;
    int begins = 0;
    std::vector<int> statuses;
    std::vector<std::string> lastHeaders;
    std::string body;
};

void feedHeaders(HttpResponse& response, const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        response.onHeader(line.data(), line.size());
    }
}

// The count that comes back is what libcurl would see from its write callback; anything below the
// size passed in aborts the transfer.
size_t feedBody(HttpResponse& response, const std::string& body) {
    return response.onData(body.data(), body.size());
}

TEST(BodySinkTest, TheSinkSeesEach2xxAnswerOnceWithItsOwnHeaders) {
    RecordingSink sink;
    HttpResponse response(&sink);
    // The 100 block ends with its own blank line, so its two lines must be gone when the 206
    // block's three reach begin. Two body chunks follow, yet begin runs once.
    feedHeaders(response, {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 206 Partial Content\r\n",
                           "Content-Range: bytes 10-14/15\r\n", "\r\n"});
    EXPECT_EQ(feedBody(response, "abc"), 3u);
    EXPECT_EQ(feedBody(response, "de"), 2u);
    response.finish(0, 206);

    EXPECT_EQ(sink.begins, 1);
    EXPECT_EQ(sink.statuses, std::vector<int>{206});
    EXPECT_EQ(sink.lastHeaders, (std::vector<std::string>{"HTTP/1.1 206 Partial Content\r\n",
                                                          "Content-Range: bytes 10-14/15\r\n", "\r\n"}));
    EXPECT_EQ(sink.body, "abcde");
    EXPECT_EQ(response.getBody(), "");
}

TEST(BodySinkTest, ARefusedBodyEndsTheExchangeAndAnErrorPageStaysInMemory) {
    RecordingSink refusing;
    refusing.accept = false;
    HttpResponse refused(&refusing);
    feedHeaders(refused, {"HTTP/2 206\r\n", "content-range: bytes 0-4/5\r\n", "\r\n"});
    EXPECT_EQ(feedBody(refused, "abcde"), 0u);
    EXPECT_EQ(refusing.body, "");

    RecordingSink sink;
    HttpResponse failed(&sink);
    feedHeaders(failed, {"HTTP/1.1 404 Not Found\r\n", "\r\n"});
    EXPECT_EQ(feedBody(failed, "<html>404</html>"), 16u);
    failed.finish(0, 404);
    EXPECT_EQ(sink.begins, 0);
    EXPECT_EQ(sink.body, "");
    EXPECT_EQ(failed.getBody(), "<html>404</html>");
}

}  // namespace
}  // namespace pellora
