/*
 * Checks how Request builds a transfer, sends it and reports what went wrong. The table tests look
 * at the prepared request through getInfo() and getTransfer() without any network. The others talk
 * to RawServer, a thread on loopback that plays back fixed bytes and keeps the request head, so a
 * test can compare what the caller saw with what arrived on the wire. RequestFailures also
 * installs a dump handler that records exchanges. NetworkSettings is shared by the whole process,
 * so the tests that change it put neutral values back at their end.
 */
#include "core/transport/Request.h"

#include "core/logging/ReqResDumper.h"
#include "core/transport/NetworkSettings.h"
#include "core/transport/NimbException.h"
#include "support/PeerProcess.h"
#include "support/TestDeployment.h"

#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace pellora {
namespace {

// One row of the host table: the URL to start from, the host to put in, and the whole URL expected
// afterwards.
struct UrlCase {
    std::string url;
    std::string newHost;
    std::string expected;
};

TEST(ResetHost, ReplaceHostTable) {
    const std::vector<UrlCase> cases = {
        {"https://account.pellora.test/api/signin", "10.1.2.3", "https://10.1.2.3/api/signin"},
        {"http://192.168.0.7:8080/a/b?x=1", "10.0.0.1", "http://10.0.0.1:8080/a/b?x=1"},
        {"https://a.b.example/path/file.txt", "c.example", "https://c.example/path/file.txt"},
        {"https://localhost:8443/x.y", "10.0.0.1", "https://localhost:8443/10.0.0.1"},
        {"http://localhost/x", "10.0.0.1", "http://localhost/x"},
        {"", "10.0.0.1", ""},
    };
    for (const auto& c : cases) {
        ResetHost url(c.url);
        url.replaceHost(c.newHost);
        EXPECT_EQ(url.getUrl(), c.expected) << c.url;
    }
}

TEST(Request, OriginTable) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://dovi.pellora.test/api/v3/files?x=1", "https://dovi.pellora.test"},
        {"HTTP://10.0.0.1:80/x", "http://10.0.0.1"},
        {"/api/no/scheme.json", ""},
        {"", ""},
    };
    for (const auto& [url, origin] : cases) {
        Request request("t");
        request.setUrl(url);
        EXPECT_EQ(request.getOrigin(), origin) << url;
    }
}

// Pins the state before any setter ran: no method chosen reads as "UNKNOWN", and the total
// time-out of 10800 seconds is three hours, long enough for large transfers, while connecting gets
// 10 seconds.
TEST(Request, StartsWithItsTagAndDefaults) {
    Request request("SignReqBuilder::SignReqBuilder");
    const RequestInfo info = request.getInfo();
    EXPECT_EQ(info.tag, "SignReqBuilder::SignReqBuilder");
    EXPECT_EQ(info.retryCount, 0);
    EXPECT_FALSE(info.downloadLimited);
    EXPECT_FALSE(info.uploadLimited);
    EXPECT_EQ(request.getMethodName(), "UNKNOWN");
    EXPECT_EQ(request.getTransfer().getTotalTimeout(), 10800);
    EXPECT_EQ(request.getTransfer().getConnectTimeout(), 10);
    EXPECT_FALSE(request.getTransfer().hasHeaders());
    // The info above is a copy taken before this call, so the new count has to be read through
    // getInfo() again.
    request.setRetryTimes(3);
    EXPECT_EQ(request.getInfo().retryCount, 3);
}

// Method and kind of body together decide the flags. A kFile body is marked as a file for PUT,
// while POST holds the path text itself as its body. The upload limit applies to POST with kBytes
// or kFile and to PUT with kFile, but not to text, to an empty body or to DELETE with bytes.
TEST(Request, MethodsAndTheirBodies) {
    const std::string bytes = "binary\0bytes";
    struct Case {
        std::function<void(Request&)> set;
        std::string name;
        std::string body;
        bool isFile;
        bool uploadLimited;
    };
    const std::vector<Case> cases = {
        {[](Request& r) { r.setGet(); }, "GET", "", false, false},
        {[](Request& r) {
             r.setPost(RequestBody("text/plain", std::string("{\"a\":1}"), RequestBody::kText));
         },
         "POST", "{\"a\":1}", false, false},
        {[&](Request& r) {
             r.setPost(RequestBody("application/octet-stream", bytes.data(), 12, RequestBody::kBytes));
         },
         "POST", std::string(bytes.data(), 12), false, true},
        {[](Request& r) { r.setPost(RequestBody("x", std::string("/tmp/f"), RequestBody::kFile)); }, "POST",
         "/tmp/f", false, true},
        {[](Request& r) { r.setPut(RequestBody("x", std::string("/tmp/f"), RequestBody::kFile)); }, "PUT",
         "/tmp/f", true, true},
        {[](Request& r) { r.setPut(RequestBody()); }, "PUT", "", false, false},
        {[](Request& r) { r.setDelete(); }, "DEL", "", false, false},
        {[](Request& r) { r.setDelete(RequestBody("x", std::string("abc"), RequestBody::kBytes)); }, "DEL",
         "abc", false, false},
    };
    for (const auto& c : cases) {
        Request request("t");
        c.set(request);
        EXPECT_EQ(request.getMethodName(), c.name);
        EXPECT_EQ(request.getTransfer().getBodyData(), c.body) << c.name;
        // For the file rows this is the length of the path, not of a file: "/tmp/f" gives 6, and
        // no such file has to exist because nothing is performed.
        EXPECT_EQ(request.getTransfer().getBodySize(), static_cast<int>(c.body.size())) << c.name;
        EXPECT_EQ(request.getTransfer().isBodyFile(), c.isFile) << c.name;
        EXPECT_EQ(request.getInfo().uploadLimited, c.uploadLimited) << c.name;
    }
}

TEST(Request, ErrorTextBeforeAnyExchangeIsLibcurlsDescription) {
    Request request("t");
    // Code 0 gives an empty text, unlike curl_easy_strerror, which has a phrase for success too.
    EXPECT_EQ(request.getErrorText(0), "");
    EXPECT_EQ(request.getErrorText(CURLE_COULDNT_CONNECT), curl_easy_strerror(CURLE_COULDNT_CONNECT));
}

// A request without a proxy of its own asks the shared settings at the time of the call: plain is
// created before the settings change, and its answer still changes with them.
TEST(Request, UsesProxyFollowsSettingsAndOwnProxy) {
    NetworkSettings& settings = NetworkSettings::instance();
    Request request("t");
    EXPECT_FALSE(request.usesProxy());
    request.setProxy("127.0.0.1:3128");
    EXPECT_TRUE(request.usesProxy());
    Request plain("t");
    settings.setProxy("127.0.0.1", 1080, "", "", kProxySocks5);
    EXPECT_TRUE(plain.usesProxy());
    // Besides testing the way back, this clears the shared settings; a SOCKS proxy left behind
    // would catch the loopback requests of later tests.
    settings.setProxy("", 0, "", "", kProxyNone);
    EXPECT_FALSE(plain.usesProxy());
}

// Records every dumped exchange.
class RecordingDumpHandler : public ReqResDumper::IDumpHandler {
public:
    // Stores a copy, so a test can still look at the exchange after perform() has returned or
    // thrown.
    void dump(const ReqResDumper::Exchange& exchange) override { exchanges.push_back(exchange); }
    std::vector<ReqResDumper::Exchange> exchanges;
};

// A loopback server of one connection that sends fixed bytes after reading the request head,
// then closes (or keeps the connection open without a word). Keeps the head it read.
class RawServer {
public:
    // When the constructor returns, the socket already listens. A client may connect before the
    // thread reaches accept(), as the connection then waits in the backlog.
    explicit RawServer(std::string answer, bool stall = false) : answer_(std::move(answer)), stall_(stall) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The port is still zero here, which lets the kernel pick a free one; getsockname() then
        // reads back which one it was. Tests can so run side by side without agreeing on ports.
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        listen(fd_, 4);
        // Started last, because serve() uses the listening socket and the other members at once.
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters. The flag ends the stall loop, and the shutdown wakes an accept() that no
    // client ever answered; without these the join could wait forever. The descriptor is closed
    // after the join, so the thread cannot use a number that the system has meanwhile given to
    // something else.
    ~RawServer() {
        stopped_ = true;
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }
    // The request head as it arrived (it is read before anything is answered). Waits until the
    // server has read it, or the connection ended without one; "" when none came.
    std::string head() const {
        std::unique_lock<std::mutex> guard(lock_);
        // The condition covers a head that was stored before the wait began as well as wake-ups
        // without a cause. The minute is a bound for a broken test: when it runs out, the empty
        // text is returned and the caller's comparison fails instead of hanging.
        headRead_.wait_for(guard, std::chrono::minutes(1), [this] { return done_; });
        return head_;
    }
    // The header lines of the head, without the request line and the line ends.
    std::vector<std::string> headerLines() const {
        std::vector<std::string> lines;
        const std::string text = head();
        // Starts at the end of the request line. With "GET /x HTTP/1.1\r\nHost: h\r\n\r\n" this is
        // 15, so the first header runs from 17 to 24 and "Host: h" is kept. The next round starts
        // at 26 and finds a line end right there, which is the blank line that closes the head.
        size_t start = text.find("\r\n");
        while (start != std::string::npos) {
            start += 2;
            const size_t end = text.find("\r\n", start);
            if (end == std::string::npos || end == start) {
                break;
            }
            lines.push_back(text.substr(start, end - start));
            // Stays on the line end just found, since the loop steps over its two characters
            // itself.
            start = end;
        }
        return lines;
    }

private:
    // Runs on the server's thread and handles a single connection: read the head, publish it, send
    // the answer, then stall or close.
    void serve() {
        const int client = accept(fd_, nullptr, nullptr);
        if (client < 0) {
            // Publishes an empty head, so that a caller waiting in head() is released although no
            // client came.
            keepHead(std::string());
            return;
        }
        std::string head;
        char buffer[1024];
        // Searches all bytes collected so far, because the blank line may be split between two
        // reads. Part of a request body can end up behind it when it arrives in the same read.
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
            // The client closed or the read failed; what has arrived until then is still
            // published.
            if (n <= 0) {
                break;
            }
            head.append(buffer, static_cast<size_t>(n));
        }
        keepHead(head);
        // The client may be gone already, for example after its own time-out. MSG_NOSIGNAL turns
        // that into an error return, where SIGPIPE would end the whole test process.
        send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        // Keeps the connection open and silent until the destructor sets the flag; the short sleep
        // bounds how long the join has to wait.
        while (stall_ && !stopped_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        close(client);
    }

    // Head and flag change under the same lock that head() holds while it checks, so a waiter
    // cannot miss the change or see one without the other.
    void keepHead(const std::string& head) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            head_ = head;
            done_ = true;
        }
        headRead_.notify_all();
    }

    std::string answer_;
    bool stall_;
    // Mutable, like the condition variable, because head() is const for its callers but has to
    // lock and wait.
    mutable std::mutex lock_;
    mutable std::condition_variable headRead_;
    // Kept apart from the head, since an empty head is a valid result and could not tell "not yet"
    // from "none came".
    bool done_ = false;
    std::string head_;
    // Atomic because the destructor writes it while the server thread reads it without the lock.
    std::atomic<bool> stopped_{false};
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Installs a recorder as the dump handler around each test. GoogleTest builds a new fixture per
// test, so the list of exchanges starts empty, and the handler is taken out again before the
// recorder goes away with the fixture.
class RequestFailures : public ::testing::Test {
protected:
    void SetUp() override { setDumpHandler(recorder_); }
    void TearDown() override { setDumpHandler(nullptr); }
    std::shared_ptr<RecordingDumpHandler> recorder_ = std::make_shared<RecordingDumpHandler>();
};

TEST_F(RequestFailures, RefusedConnectionIsAConnectFailure) {
    // A port that was just found free has no listener, so loopback refuses the connection at once
    // and no time-out is involved.
    const int port = test::pickFreePort();
    Request request("t");
    request.setUrl("http://127.0.0.1:" + std::to_string(port) + "/x");
    request.setGet();
    try {
        request.perform();
        FAIL() << "nothing thrown";
    } catch (const NimbHttpException& e) {
        EXPECT_EQ(e.getKind(), NimbHttpException::kConnectFailure);
        EXPECT_TRUE(e.isConnectException());
        EXPECT_EQ(e.getCurlCode(), CURLE_COULDNT_CONNECT);
        // No status line was ever received, so there is no HTTP status to report.
        EXPECT_EQ(e.getCode(), 0);
        EXPECT_NE(std::string(e.what()), "");
        // After an exchange, getErrorText() gives the detailed report of this attempt. The next
        // check makes sure it is not just libcurl's general phrase for the code.
        EXPECT_EQ(std::string(e.what()), request.getErrorText(CURLE_COULDNT_CONNECT));
        EXPECT_NE(std::string(e.what()), curl_easy_strerror(CURLE_COULDNT_CONNECT));
    }
    // The failed exchange was dumped before the throw, with libcurl's report.
    ASSERT_EQ(recorder_->exchanges.size(), 1u);
    const ReqResDumper::Exchange& dumped = recorder_->exchanges.front();
    EXPECT_EQ(dumped.curlCode, CURLE_COULDNT_CONNECT);
    EXPECT_FALSE(dumped.success);
    EXPECT_EQ(dumped.methodName, "GET");
    EXPECT_EQ(dumped.info.tag, "t");
    EXPECT_NE(dumped.curlReport, "");
    EXPECT_LE(dumped.info.start.getDateTime(), dumped.info.end.getDateTime());
}

TEST_F(RequestFailures, CutOffBodyIsAReceiveFailureWithTheStatus) {
    // Announces 100 bytes, sends 11 and closes. The status line came through complete, so the
    // exception carries 200 although the exchange failed.
    RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a part");
    Request request("t");
    request.setUrl(server.url());
    request.setGet();
    try {
        request.perform();
        FAIL() << "nothing thrown";
    } catch (const NimbHttpException& e) {
        EXPECT_EQ(e.getKind(), NimbHttpException::kReceiveFailure);
        EXPECT_EQ(e.getCurlCode(), CURLE_PARTIAL_FILE);
        EXPECT_EQ(e.getCode(), 200);
    }
    // Searching backwards from position 0 can match at the very start alone, so this is a "starts
    // with" check; the same form is used in the tests below.
    EXPECT_EQ(server.head().rfind("GET /x HTTP/1.1\r\n", 0), 0u) << server.head();
}

TEST_F(RequestFailures, SilentServerIsASocketTimeout) {
    // An empty answer with stalling: the connection is accepted and the request read, but not one
    // byte comes back.
    RawServer server("", true);
    Request request("t");
    request.setUrl(server.url());
    request.setGet();
    request.setTimeouts(1, 1);
    const auto start = std::chrono::steady_clock::now();
    try {
        request.perform();
        FAIL() << "nothing thrown";
    } catch (const NimbHttpException& e) {
        EXPECT_EQ(e.getKind(), NimbHttpException::kSocketTimeout);
        EXPECT_TRUE(e.isSocketTimeout());
        EXPECT_EQ(e.getCurlCode(), CURLE_OPERATION_TIMEDOUT);
    }
    // Rules out a failure for another reason, such as a closed connection, which would show up
    // sooner.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "not before the time-out";
    EXPECT_EQ(server.head().rfind("GET /x HTTP/1.1\r\n", 0), 0u) << server.head();
}

// A server that stops sending holds the exchange only as long as the low-speed limit allows, not
// until the total time-out.
TEST_F(RequestFailures, AStalledServerFailsByTheLowSpeedLimit) {
    // Overrides the setting while this object lives; it has to exist before the request is made
    // and performed.
    test::TestDeployment deployment(test::TestDeployment::Entries{{"transport/low_speed_seconds", "1"}});
    RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", true);
    Request request("t");
    request.setUrl(server.url());
    request.setGet();
    // The total of 30 seconds is far above the low-speed limit of one. Both limits end in the same
    // libcurl code, so the "too slow" text below is what tells which of them struck.
    request.setTimeouts(30, 5);
    try {
        request.perform();
        FAIL() << "nothing thrown";
    } catch (const NimbHttpException& e) {
        EXPECT_EQ(e.getKind(), NimbHttpException::kSocketTimeout);
        EXPECT_EQ(e.getCurlCode(), CURLE_OPERATION_TIMEDOUT);
        EXPECT_NE(std::string(e.what()).find("too slow"), std::string::npos) << e.what();
    }
    EXPECT_EQ(request.getTransfer().getLowSpeedBytes(), 1);
    EXPECT_EQ(request.getTransfer().getLowSpeedSeconds(), 1);
}

// What is held in memory stays within the deployment's limit; past it the exchange fails with an
// error that names the limit. Only bodies that go to a file may be larger.
TEST_F(RequestFailures, AnswerBodiesInMemoryStayWithinTheLimit) {
    test::TestDeployment deployment(test::TestDeployment::Entries{{"transport/max_memory_body", "1000"}});
    // Both sides of the limit: 999 and exactly 1000 pass, 1001 is the first size refused, and
    // 300000 is far more than the limit.
    for (const size_t size : {size_t(999), size_t(1000), size_t(1001), size_t(300000)}) {
        const std::string body(size, 'b');
        RawServer server("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" + body);
        Request request("t");
        request.setUrl(server.url());
        request.setGet();
        if (size <= 1000) {
            EXPECT_EQ(request.perform().getBody(), body) << size;
            continue;
        }
        try {
            request.perform();
            ADD_FAILURE() << size << ": nothing thrown";
        } catch (const NimbHttpException& e) {
            // The limit has to surface as a NimbException that is not an HTTP one, so this handler
            // comes first and counts as a failure.
            ADD_FAILURE() << size << ": " << e.what();
        } catch (const NimbException& e) {
            EXPECT_NE(std::string(e.what()).find("limit of 1000 bytes"), std::string::npos) << e.what();
        }
        // The refused body must not live on in the dump either, not even the part that fitted.
        EXPECT_TRUE(recorder_->exchanges.back().responseBody.empty()) << size;
    }

    QTemporaryDir folder;
    const std::string path = folder.filePath("large.bin").toStdString();
    const std::string large(300000, 'f');
    RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + large);
    Request request("t");
    request.setUrl(server.url());
    request.setGet();
    // 300 times the limit, yet accepted, because the body goes to the file and is not gathered in
    // memory.
    EXPECT_EQ(request.performToFile(path).getStatus(), 200);
    std::ifstream file(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), large);
}

// Sizes are 64-bit, and a body held in memory beyond the limit is refused before anything is copied
// or sent (the 3 GiB below are never read).
TEST(Request, RequestBodiesInMemoryStayWithinTheLimit) {
    test::TestDeployment deployment(test::TestDeployment::Entries{{"transport/max_memory_body", "1000"}});
    const std::string fits(1000, 'p');
    const char* const huge = fits.data();
    // 3221225472 does not fit a signed 32-bit number; cut down to one it would be -1073741824 and
    // slip under the limit. The pointer has just 1000 bytes behind it, so the refusal must come
    // before anything is read.
    const int64_t hugeSize = 3LL << 30;
    EXPECT_EQ(RequestBody("x", huge, hugeSize, RequestBody::kBytes).getSize(), hugeSize);

    const std::vector<std::pair<std::string, std::function<void(Request&, const RequestBody&)>>> methods = {
        {"post", [](Request& r, const RequestBody& b) { r.setPost(b); }},
        {"put", [](Request& r, const RequestBody& b) { r.setPut(b); }},
        {"delete", [](Request& r, const RequestBody& b) { r.setDelete(b); }},
    };
    for (const auto& [name, set] : methods) {
        Request request("t");
        // Exactly the limit is still accepted; one byte more, in the loop below, is not.
        EXPECT_NO_THROW(set(request, RequestBody("x", fits, RequestBody::kBytes))) << name;
        EXPECT_EQ(request.getTransfer().getBodySize(), 1000) << name;
        for (const RequestBody& over : {RequestBody("x", fits + "!", RequestBody::kBytes),
                                        RequestBody("x", huge, hugeSize, RequestBody::kBytes)}) {
            try {
                set(request, over);
                ADD_FAILURE() << name << ": nothing thrown";
            } catch (const NimbException& e) {
                EXPECT_NE(std::string(e.what()).find("limit of 1000 bytes"), std::string::npos) << e.what();
            }
        }
    }
    // A file is streamed from disk: only its path is held.
    Request upload("t");
    // The 2000 characters are a path, which is over the limit of 1000 but is not counted as a
    // body.
    EXPECT_NO_THROW(upload.setPut(RequestBody("x", std::string(2000, 'f'), RequestBody::kFile)));
}

// Not every libcurl failure becomes an exception. A code without a mapping comes back in the
// response, so callers have to look at isSuccess() or the code and cannot rely on a throw.
TEST_F(RequestFailures, UnmappedCodesReturnTheResponse) {
    RawServer server("this is no HTTP answer at all\r\n\r\n");
    Request request("t");
    request.setUrl(server.url());
    request.setGet();
    HttpResponse response;
    ASSERT_NO_THROW(response = request.perform());
    EXPECT_NE(response.getCurlCode(), 0);
    EXPECT_NE(response.getCurlCode(), -1);
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(recorder_->exchanges.size(), 1u);
    EXPECT_EQ(server.head().rfind("GET /x HTTP/1.1\r\n", 0), 0u) << server.head();
}

TEST_F(RequestFailures, PutOfAMissingFileFailsBeforeSending) {
    QTemporaryDir folder;
    Request request("t");
    request.setUrl("http://127.0.0.1:1/upload");
    request.setPut(RequestBody("application/octet-stream", folder.filePath("missing.bin").toStdString(),
                               RequestBody::kFile));
    EXPECT_THROW(request.perform(), NimbException);
    // This tells the missing file from a refused connection: the latter would have left a dumped
    // exchange, as the refused-connection test shows.
    EXPECT_TRUE(recorder_->exchanges.empty());
}

TEST_F(RequestFailures, PutOfAHugeFileAnnouncesItsFull64BitSize) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("huge.bin").toStdString();
    // 5368709123 bytes. Cut to 32 bits this would read 1073741827, a believable but wrong length,
    // which is why the exact number is compared.
    const long long size = 5LL * 1024 * 1024 * 1024 + 3;
    // Creates the empty file, since truncate() changes the size of an existing file but does not
    // make one.
    std::ofstream(path, std::ios::binary);
    ASSERT_EQ(truncate(path.c_str(), size), 0);  // sparse: takes no room
    // The server answers before the body, so nothing of it travels.
    RawServer server("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    Request request("t");
    request.setUrl(server.url());
    request.setPut(RequestBody("application/octet-stream", path, RequestBody::kFile));
    HttpResponse response;
    try {
        response = request.perform();
    } catch (const NimbHttpException&) {
        // The server may close before libcurl is done writing; the announced size is what counts.
    }
    const std::vector<std::string> received = server.headerLines();
    EXPECT_NE(std::find(received.begin(), received.end(), "Content-Length: " + std::to_string(size)),
              received.end())
        << server.head();
    EXPECT_EQ(server.head().rfind("PUT /x HTTP/1.1\r\n", 0), 0u) << server.head();
}

// Limits are set in units of 1024 bytes, so 100 becomes 102400 and 7 becomes 7168. A value of -1
// on the transfer means that no limit was set, while 0 is passed on and means unlimited. The
// upload limit needs a binary body, the download limit needs performDownload().
TEST(RequestSpeedLimits, OnlyBinaryBodiesAndDownloadsAreLimited) {
    NetworkSettings& settings = NetworkSettings::instance();
    struct Case {
        const char* name;
        int uploadKb;
        int downloadKb;
        std::function<void(Request&)> prepare;
        bool download;
        long long send;
        long long recv;
    };
    const std::string data = "bytes";
    const std::vector<Case> cases = {
        {"json post", 100, 100, [](Request& r) { r.setPost(RequestBody()); }, false, -1, -1},
        {"bytes post", 100, 100,
         [&](Request& r) { r.setPost(RequestBody("x", data.data(), 5, RequestBody::kBytes)); }, false, 102400,
         -1},
        {"download", 100, 7, [](Request& r) { r.setGet(); }, true, -1, 7168},
        {"zero means unlimited", 0, 0,
         [&](Request& r) { r.setPost(RequestBody("x", data.data(), 5, RequestBody::kBytes)); }, true, 0, 0},
        {"negative sets none", -1, -5,
         [&](Request& r) { r.setPost(RequestBody("x", data.data(), 5, RequestBody::kBytes)); }, true, -1, -1},
    };
    const std::string url = "http://127.0.0.1:" + std::to_string(test::pickFreePort()) + "/";
    for (const auto& c : cases) {
        settings.setUploadSpeedLimit(c.uploadKb);
        settings.setDownloadSpeedLimit(c.downloadKb);
        Request request("t");
        request.setUrl(url);
        c.prepare(request);
        // The connection is refused, which is enough: the limits are put on the transfer before it
        // runs and can be read afterwards.
        EXPECT_THROW(c.download ? request.performDownload() : request.perform(), NimbHttpException);
        EXPECT_EQ(request.getTransfer().getMaxSendSpeed(), c.send) << c.name;
        EXPECT_EQ(request.getTransfer().getMaxRecvSpeed(), c.recv) << c.name;
    }
    // Back to unlimited, so later tests do not run throttled.
    settings.setUploadSpeedLimit(0);
    settings.setDownloadSpeedLimit(0);
}

TEST(Request, HeaderLinesAreNameColonValue) {
    RawServer server("HTTP/1.1 204 No Content\r\n\r\n");
    Request request("t");
    request.setUrl(server.url());
    request.setGet();
    request.addHeader("X-Text", "value").addHeader("X-Flag", true).addHeader("X-Off", false);
    // The cast makes the null a const char*, so the overload for C strings is the one tested.
    request.addHeader("X-Str", std::string("s t")).addHeader("X-Null", static_cast<const char*>(nullptr));
    const HttpResponse response = request.perform();
    EXPECT_EQ(response.getStatus(), 204);
    const std::vector<std::string> received = server.headerLines();
    for (const char* line : {"X-Text:value", "X-Flag:true", "X-Off:false", "X-Str:s t"}) {
        EXPECT_NE(std::find(received.begin(), received.end(), line), received.end()) << line << "\n"
                                                                                     << server.head();
    }
    // A header without a value is accepted (nothing thrown) and left out of what libcurl sends.
    for (const std::string& line : received) {
        EXPECT_NE(line.rfind("X-Null", 0), 0u) << line;
    }
    EXPECT_EQ(server.head().rfind("GET /x HTTP/1.1\r\n", 0), 0u) << server.head();
}

// A line break in a header would end its line and let the rest pass as a header of its own. A lone
// "\r" or "\n" is refused as well, in the name just as in the value.
TEST(Request, HeaderTextsWithALineBreakAreRefused) {
    const std::vector<std::pair<const char*, const char*>> refused = {
        {"X-Text", "a\r\nX-Injected: 1"}, {"X-Text", "a\nb"}, {"X-Text", "a\r"}, {"X-Text", "\n"},
        {"X-Bad\r\nX-Injected", "v"},
    };
    for (const auto& [name, value] : refused) {
        Request request("t");
        EXPECT_THROW(request.addHeader(name, value), NimbException) << name << value;
        // The std::string overload has to refuse the same texts as the C string one.
        EXPECT_THROW(request.addHeader(name, std::string(value)), NimbException) << name << value;
        // A refused header leaves nothing behind, so the request stays as it was before the call.
        EXPECT_FALSE(request.getTransfer().hasHeaders()) << name << value;
    }
    Request request("t");
    EXPECT_NO_THROW(request.addHeader("X-Text", "tab\tand spaces"));
}

}  // namespace
}  // namespace pellora
