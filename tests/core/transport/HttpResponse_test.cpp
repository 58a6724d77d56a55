/*
 * Drives HttpResponse the way a transfer would: header lines first, then body chunks, then finish
 * with the libcurl code and the HTTP status. A new status line starts a new answer, which drops
 * the earlier body and its gzip decision but keeps the collected header lines. In memory, a gzip
 * body is inflated by the time it is read after finish. With a body file, 2xx bytes are appended
 * as sent and other answers stay in memory.
 */
#include "core/transport/HttpResponse.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pellora {
namespace {

// Window bits of 31 are zlib's 15 for the largest window plus 16 for a gzip wrapper instead of a
// zlib one. deflateBound gives an upper limit for the output, so one deflate call with Z_FINISH is
// enough, and total_out then trims the string to the real length.
std::string gzipped(const std::string& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()), '\0');
    // next_in is not a const pointer in a default zlib build, hence the cast; deflate only reads
    // the input.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string readFile(const std::string& path) {
    // Binary mode keeps the bytes unchanged on platforms that translate line ends, which matters
    // for compressed content.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A failed ASSERT returns from this helper only; the calling test records the failure and carries
// on.
void feedHeaders(HttpResponse& response, const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        ASSERT_EQ(response.onHeader(line.data(), line.size()), line.size());
    }
}

void feedBody(HttpResponse& response, const std::string& body) {
    ASSERT_EQ(response.onData(body.data(), body.size()), body.size());
}

// The expected value is 0 when both name and value match, 1 when only the name does, and -1 for
// another or a cut-off name.
struct MatchCase {
    std::string line;
    int expected;
};

// Case is ignored, blanks before the name are skipped, and so are repeated colons and blanks
// before the value. The value need only begin with the wanted text, so "gzip, br" gives 0 while
// "gzi" gives 1. A bare name without a colon also counts as a name match.
TEST(MatchHeader, Table) {
    const std::vector<MatchCase> cases = {
        {"Content-Encoding: gzip\r\n", 0},
        {"content-encoding: GZip\r\n", 0},
        {"  \tCONTENT-ENCODING:gzip, br\r\n", 0},
        {"Content-Encoding::  gzip", 0},
        {"Content-Encoding: br\r\n", 1},
        {"Content-Encoding:\r\n", 1},
        {"Content-Encoding", 1},
        {"Content-Encoding: gzi", 1},
        {"Content-Type: gzip\r\n", -1},
        {"Content-Encod", -1},
        {"", -1},
        {"X-Content-Encoding: gzip", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HttpResponse::matchHeader(c.line.data(), c.line.size(), "Content-Encoding", "gzip"),
                  c.expected)
            << "line: " << c.line;
    }
}

TEST(MatchHeader, ReadsNothingBeyondLength) {
    // The bytes after the length would match; the cut ones must decide.
    const char* line = "Content-Encoding: gzip";
    // Ten characters leave "Content-En", which is no full name and gives -1. Twenty leave
    // "Content-Encoding: gz", where the name fits but the value is cut, so the result is 1.
    EXPECT_EQ(HttpResponse::matchHeader(line, 10, "Content-Encoding", "gzip"), -1);
    EXPECT_EQ(HttpResponse::matchHeader(line, 20, "Content-Encoding", "gzip"), 1);
    EXPECT_EQ(HttpResponse::matchHeader(line, std::strlen(line), "Content-Encoding", "gzip"), 0);
}

// In the second case identity comes first, so the later gzip line changes nothing and the body
// stays compressed.
TEST(HttpResponseGzip, FirstContentEncodingLineDecides) {
    const std::string text = "a body worth inflating, a body worth inflating";
    struct Case {
        std::vector<std::string> headers;
        bool inflated;
    };
    const std::vector<Case> cases = {
        {{"HTTP/2 200\r\n", "content-encoding: GzIp\r\n", "\r\n"}, true},
        {{"HTTP/1.1 200 OK\r\n", "Content-Encoding: identity\r\n", "Content-Encoding: gzip\r\n", "\r\n"},
         false},
        {{"HTTP/1.1 200 OK\r\n", "Content-Length: 5\r\n", "\r\n"}, false},
    };
    for (const auto& c : cases) {
        HttpResponse response;
        feedHeaders(response, c.headers);
        // Every case sends compressed bytes, whatever its headers say, so the body equals the text
        // only if the response inflated it.
        feedBody(response, gzipped(text));
        response.finish(0, 200);
        EXPECT_EQ(response.getBody() == text, c.inflated) << c.headers[1];
        EXPECT_EQ(response.getHeaders(), c.headers);
    }
}

// The chunk itself is accepted in full, so the transfer is not aborted; only the body read after
// finish is empty, not the raw bytes.
TEST(HttpResponseGzip, BodyThatDoesNotInflateBecomesEmpty) {
    HttpResponse response;
    feedHeaders(response, {"HTTP/1.1 500 Oops\r\n", "Content-Encoding: gzip\r\n", "\r\n"});
    feedBody(response, "plain text, not gzip");
    response.finish(0, 500);
    EXPECT_EQ(response.getBody(), "");
}

TEST(HttpResponse, StartsUnfinished) {
    HttpResponse response;
    // Minus one is no libcurl result code, so an unfinished response cannot be mistaken for one
    // that ended with 0, libcurl's code for success.
    EXPECT_EQ(response.getCurlCode(), -1);
    EXPECT_EQ(response.getStatus(), 0);
    EXPECT_FALSE(response.isSuccess());
    EXPECT_FALSE(response.writesToFile());
}

TEST(HttpResponse, SuccessNeedsCurlCodeZeroAnd2xx) {
    // Pairs of libcurl code and status. 199 and 300 sit just outside the accepted range, and {18,
    // 200} shows that a good status does not make up for a failed transfer.
    const std::vector<std::pair<std::pair<int, int>, bool>> cases = {
        {{0, 200}, true},  {{0, 299}, true},   {{0, 199}, false}, {{0, 300}, false},
        {{0, 404}, false}, {{18, 200}, false}, {{0, 0}, false},   {{42, 206}, false},
    };
    for (const auto& [input, success] : cases) {
        HttpResponse response;
        response.finish(input.first, input.second);
        EXPECT_EQ(response.isSuccess(), success) << input.first << " " << input.second;
    }
}

TEST(HttpResponse, LaterAnswerReplacesAnEarlierOne) {
    // A followed redirect: its body and its gzip decision are no part of the result.
    HttpResponse response;
    // If the gzip decision of the 302 carried over, "final" would fail to inflate and come out
    // empty.
    feedHeaders(response,
                {"HTTP/1.1 302 Found\r\n", "Content-Encoding: gzip\r\n", "Location: /x\r\n", "\r\n"});
    feedBody(response, "<html>302</html>");
    feedHeaders(response, {"HTTP/1.1 200 OK\r\n", "\r\n"});
    feedBody(response, "final");
    response.finish(0, 200);
    EXPECT_EQ(response.getBody(), "final");
    // Four lines from the redirect and two from the final answer: headers add up although the body
    // is replaced.
    EXPECT_EQ(response.getHeaders().size(), 6u);
}

// Each test gets its own temporary folder, deleted with the fixture. The body file does not exist
// until writeExisting or a response creates it.
class FileResponse : public ::testing::Test {
protected:
    std::string path() const { return folder_.filePath("body.bin").toStdString(); }
    void writeExisting(const std::string& content) const {
        std::ofstream(path(), std::ios::binary) << content;
    }
    QTemporaryDir folder_;
};

TEST_F(FileResponse, AppendsA2xxBodyToTheFile) {
    writeExisting("first part|");
    HttpResponse response(path());
    EXPECT_TRUE(response.writesToFile());
    // The gzip header is there on purpose: inflating applies to bodies in memory, and a file
    // resumed with a 206 needs the bytes exactly as the server counts them.
    feedHeaders(response, {"HTTP/1.1 206 Partial Content\r\n", "Content-Encoding: gzip\r\n", "\r\n"});
    const std::string compressed = gzipped("second");
    feedBody(response, compressed);
    response.finish(0, 206);
    EXPECT_EQ(response.getBody(), "");
    // A body file receives the bytes as sent.
    EXPECT_EQ(readFile(path()), "first part|" + compressed);
}

// Keeping the error text out of the file leaves the partial download fit for resuming, and the
// caller can still read the reason from getBody.
TEST_F(FileResponse, ErrorBodyStaysInMemoryAndOutOfTheFile) {
    writeExisting("partial download");
    HttpResponse response(path());
    feedHeaders(response, {"HTTP/1.1 403 Forbidden\r\n", "\r\n"});
    feedBody(response, "{\"result\":\"Denied\"}");
    response.finish(0, 403);
    EXPECT_EQ(readFile(path()), "partial download");
    EXPECT_EQ(response.getBody(), "{\"result\":\"Denied\"}");
}

TEST_F(FileResponse, RedirectBodyNeverReachesTheFile) {
    HttpResponse response(path());
    feedHeaders(response, {"HTTP/1.1 301 Moved\r\n", "Location: /y\r\n", "\r\n"});
    feedBody(response, "<html>moved</html>");
    // The redirect is followed by a second perform on the same response.
    response.finish(0, 301);
    // The first perform left its redirect body in memory. The second perform then sees the 301
    // again before the 200, so the body has to be dropped twice, once by this call and once by the
    // new status line.
    response.discardBody();
    feedHeaders(response, {"HTTP/1.1 301 Moved\r\n", "Location: /y\r\n", "\r\n"});
    feedBody(response, "<html>moved</html>");
    feedHeaders(response, {"HTTP/1.1 200 OK\r\n", "\r\n"});
    feedBody(response, "payload");
    response.finish(0, 200);
    // No file existed before, so finding exactly "payload" proves that neither redirect body was
    // written.
    EXPECT_EQ(readFile(path()), "payload");
    EXPECT_EQ(response.getBody(), "");
}

TEST_F(FileResponse, UnwritableFileFailsTheTransfer) {
    HttpResponse response(folder_.path().toStdString());  // a folder cannot take a body
    // The 2xx status has to come first, because only then is the body meant for the file.
    feedHeaders(response, {"HTTP/1.1 200 OK\r\n", "\r\n"});
    // Taking 0 of 1 byte is the short count that makes libcurl end the transfer with a write
    // error.
    EXPECT_EQ(response.onData("x", 1), 0u);
}

}  // namespace
}  // namespace pellora
