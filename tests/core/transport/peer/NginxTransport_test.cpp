// Exchanges with a real nginx over HTTPS and HTTP/2.
#include "core/json/JsonGetters.h"
#include "core/json/JsonQtDocument.h"
#include "core/logging/ReqResDumper.h"
#include "core/task/IProcessCallback.h"
#include "core/transport/CurlHandlePool.h"
#include "core/transport/NetworkSettings.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "core/transport/ResponseCheck.h"
#include "support/NginxServer.h"
#include "support/PeerProcess.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>

namespace pellora {
namespace {

using test::NginxServer;
using test::readTextFile;

// Runs real exchanges through Request against an nginx started for each test, then compares the
// answer with what the server stored, logged or was told to send. A test places its input with
// writeBytes, either in the server's folder or in a temporary local one, sets the URL and method
// on a Request, and usually calls perform for a body in memory or performToFile for one on disk.
// Speed limits, the dump handler and the pool of curl handles belong to the whole process, so the
// fixture resets them after each test.
std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) {
        byte = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

// The stream is a temporary, so it is closed and flushed when the statement ends; a request made
// right after the call finds the whole file. An existing file is replaced.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Compresses in one pass into a gzip wrapper: 31 is the largest window, 15 bits, plus the 16 with
// which zlib selects gzip instead of its own format. zlib leaves the time in the header at zero,
// so equal input gives equal bytes, and a test may call this twice and compare.
std::string gzipped(const std::string& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // An upper bound for this stream's settings, so the single deflate call with Z_FINISH has room
    // to end the stream; the string is cut to the real length afterwards.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The header list keeps the lines of every answer received while redirects are followed, so the
// number of status lines is the number of answers: a plain 200 counts 1, a 301 followed to its
// target counts 2.
size_t countStatusLines(const HttpResponse& response) {
    const auto& headers = response.getHeaders();
    return static_cast<size_t>(std::count_if(
        headers.begin(), headers.end(), [](const std::string& line) { return line.rfind("HTTP/", 0) == 0; }));
}

// /echo returns the request body, /chain needs two hops to reach hello.txt, and /denied pairs a
// 403 with a JSON body. Under /gz/ nginx compresses any type and length itself, provided the
// client accepts gzip. The two .gz locations only add headers, so their files have to be stored
// compressed already.
const char* const kServerDirectives = R"(
    location = /echo {
        default_type application/json;
        echo_read_request_body;
        echo_request_body;
    }
    location /upload/ {
        dav_methods PUT;
        create_full_put_path on;
    }
    location = /r301 { return 301 /hello.txt; }
    location = /r302 { return 302 /hello.txt; }
    location = /r303 { return 303 /hello.txt; }
    location = /r307 { return 307 /hello.txt; }
    location = /chain { return 302 /r301; }
    location = /denied {
        default_type application/json;
        return 403 '{"result":"Denied","msg":"not for you"}';
    }
    location /gz/ {
        gzip on;
        gzip_types *;
        gzip_min_length 0;
    }
    location = /mixed.gz { add_header Content-Encoding "GzIp"; }
    location = /second.gz {
        add_header Content-Encoding "identity";
        add_header Content-Encoding "gzip";
    }
)";

const char* const kHello = "hello from nginx\n";

// Progress reports; cancels once a byte has moved, when asked to.
class RecordingProgress : public IProcessCallback {
public:
    explicit RecordingProgress(bool cancelEarly = false) : cancelEarly_(cancelEarly) {}
    void progress(double total, double done) override {
        reports.emplace_back(total, done);
        // Waiting for done to pass zero makes the cancel hit a transfer that is under way. The
        // flag is never cleared, so one object serves one cancelled exchange.
        if (done > 0 && cancelEarly_) {
            canceled_ = true;
        }
    }
    // The cancel takes effect only when the transport asks here; progress itself cannot stop
    // anything.
    bool isCanceled() override { return canceled_; }

    std::vector<std::pair<double, double>> reports;

private:
    bool cancelEarly_;
    bool canceled_ = false;
};

class RecordingDumpHandler : public ReqResDumper::IDumpHandler {
public:
    void dump(const ReqResDumper::Exchange& exchange) override { exchanges.push_back(exchange); }
    std::vector<ReqResDumper::Exchange> exchanges;
};

class NginxTransport : public ::testing::Test {
protected:
    void SetUp() override {
        NginxServer::Options options;
        options.serverDirectives = kServerDirectives;
        server_ = std::make_unique<NginxServer>(options);
        writeBytes(server_->file("hello.txt"), kHello);
        // writeBytes cannot create folders, so the one behind /gz/ has to exist before a test
        // stores a file in it.
        QDir().mkpath(QString::fromStdString(server_->file("gz")));
    }
    // Undoes what a test may have changed for the whole process. Without it the upload limit of 1
    // left by one test would slow file uploads in later ones, and pooled handles could outlive the
    // server they are connected to. It runs before the members are destroyed, so nginx is still up
    // here.
    void TearDown() override {
        NetworkSettings& settings = NetworkSettings::instance();
        settings.setUploadSpeedLimit(0);
        settings.setDownloadSpeedLimit(0);
        setDumpHandler(nullptr);
        clearCurlHandlePool();
    }
    std::string local(const std::string& name) const {
        return folder_.filePath(QString::fromStdString(name)).toStdString();
    }

    // Declared first, so the CA setting is in place before SetUp starts the server, and it
    // outlives server_.
    test::TestDeployment deployment_{{{"tls/ca_bundle", test::TestCa::instance().caFile()}}};
    std::unique_ptr<NginxServer> server_;
    QTemporaryDir folder_;
};

TEST_F(NginxTransport, GetOverHttp2) {
    Request request("t");
    request.setUrl(server_->url("/hello.txt"));
    request.setGet();
    const HttpResponse response = request.perform();
    EXPECT_EQ(response.getCurlCode(), 0);
    EXPECT_EQ(response.getStatus(), 200);
    EXPECT_EQ(response.getBody(), kHello);
    ASSERT_FALSE(response.getHeaders().empty());
    EXPECT_EQ(response.getHeaders().front().rfind("HTTP/2 200", 0), 0u) << response.getHeaders().front();
    EXPECT_EQ(response.getHeaders().back(), "\r\n");
    const CurlAddressInfo address = request.getTransfer().getAddressInfo();
    EXPECT_EQ(address.primaryIp, "127.0.0.1");
    EXPECT_EQ(address.primaryPort, server_->port());
    EXPECT_EQ(address.localIp, "127.0.0.1");
    EXPECT_NE(address.localPort, 0);
    EXPECT_TRUE(server_->accessLogShows("\"GET /hello.txt HTTP/2.0\" 200")) << server_->accessLog();
}

TEST_F(NginxTransport, PostOfAJsonBody) {
    JsonQtDocument body;
    ASSERT_TRUE(body.parse(std::string("{\"account\":\"a@pellora.test\",\"n\":[1,2,3]}")));
    Request request("t");
    request.setUrl(server_->url("/echo"));
    request.addHeader("Content-Type", "application/json; charset=utf-8");
    request.setPost(RequestBody(body.root()));
    const HttpResponse response = request.perform();
    ASSERT_TRUE(response.isSuccess()) << response.getCurlCode() << " " << response.getStatus();
    // The echo has to match the parsed text byte for byte, so the body must go out compact,
    // without spaces and with account ahead of n.
    EXPECT_EQ(response.getBody(), "{\"account\":\"a@pellora.test\",\"n\":[1,2,3]}");
    JsonQtDocument answer;
    checkResponse(response, answer);
    EXPECT_EQ(getJsonString(answer.root(), "account"), "a@pellora.test");
    const auto sent = request.getTransfer().getDebugInfo().sentHeaders;
    EXPECT_EQ(sent.front(), "POST /echo HTTP/2");
}

TEST_F(NginxTransport, DeleteSendsItsBody) {
    Request request("t");
    request.setUrl(server_->url("/echo"));
    request.setDelete(RequestBody("text/plain", std::string("gone"), RequestBody::kText));
    const HttpResponse response = request.perform();
    EXPECT_EQ(response.getStatus(), 200);
    EXPECT_EQ(response.getBody(), "gone");
    EXPECT_TRUE(server_->accessLogShows("\"DELETE /echo HTTP/2.0\" 200")) << server_->accessLog();
}

TEST_F(NginxTransport, PutStreamsAFileFromDisk) {
    // The 17 extra bytes make 3145745, which is no multiple of a usual buffer size, so the last
    // block read from disk is a short one.
    const std::string source = randomBytes(3 * 1024 * 1024 + 17, 1);
    writeBytes(local("source.bin"), source);
    RecordingProgress progress;
    Request request("t");
    request.setUrl(server_->url("/upload/stored.bin"));
    request.setPut(RequestBody("application/octet-stream", local("source.bin"), RequestBody::kFile));
    request.setProgressCallback(&progress, true, 0, static_cast<long long>(source.size()));
    const HttpResponse response = request.perform();
    EXPECT_EQ(response.getCurlCode(), 0);
    // nginx answers 201 when the PUT creates the file; the repeat below gets 204 because it
    // replaces it.
    EXPECT_EQ(response.getStatus(), 201);
    EXPECT_EQ(readTextFile(server_->file("upload/stored.bin")), source);
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.back(), std::make_pair(double(source.size()), double(source.size())));

    // A second perform sends the whole file again.
    const HttpResponse again = request.perform();
    EXPECT_EQ(again.getStatus(), 204);
    EXPECT_EQ(readTextFile(server_->file("upload/stored.bin")), source);
}

TEST_F(NginxTransport, RangedGetAppendsToAnExistingFile) {
    const std::string source = randomBytes(2 * 1024 * 1024 + 5, 2);
    writeBytes(server_->file("data.bin"), source);
    // The local file holds bytes 0 to 700000, so the range starts at 700001 and the remaining
    // 1397156 bytes complete the 2097157 of the source.
    const size_t have = 700001;
    writeBytes(local("partial.bin"), source.substr(0, have));

    RecordingProgress progress;
    Request request("t");
    request.setUrl(server_->url("/data.bin"));
    request.setGet();
    request.addHeader("Range", "bytes=" + std::to_string(have) + "-");
    // The third argument is what is already on disk and the last is the total, passed as 0 for
    // unknown.
    request.setProgressCallback(&progress, false, static_cast<long long>(have), 0);
    const HttpResponse response = request.performToFile(local("partial.bin"));
    EXPECT_TRUE(response.writesToFile());
    EXPECT_EQ(response.getStatus(), 206);
    EXPECT_TRUE(response.isSuccess());
    EXPECT_EQ(response.getBody(), "");
    // Equal content shows that the 206 body was appended: truncating would lose the first 700001
    // bytes, and writing from the start would misplace the rest.
    EXPECT_EQ(readTextFile(local("partial.bin")), source);
    EXPECT_TRUE(request.getInfo().downloadLimited);
    // Without a known total, progress counts from the offset up to the whole size.
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.back(), std::make_pair(double(source.size()), double(source.size())));
}

TEST_F(NginxTransport, ErrorAnswerStaysOutOfTheFile) {
    writeBytes(local("partial.bin"), "downloaded so far");
    Request request("t");
    request.setUrl(server_->url("/denied"));
    request.setGet();
    const HttpResponse response = request.performToFile(local("partial.bin"));
    EXPECT_EQ(response.getStatus(), 403);
    EXPECT_EQ(readTextFile(local("partial.bin")), "downloaded so far");
    JsonQtDocument json;
    try {
        // The 403 body was held in memory instead of going to the file, which is why its result
        // and msg fields can reach the exception.
        checkResponse(response, json);
        FAIL() << "nothing thrown";
    } catch (const NimbResultException& e) {
        EXPECT_EQ(e.getCode(), 403);
        EXPECT_STREQ(e.getResult(), "Denied");
        EXPECT_STREQ(e.what(), "not for you");
    }

    Request missing("t");
    missing.setUrl(server_->url("/no/such/file.bin"));
    missing.setGet();
    const HttpResponse notFound = missing.performToFile(local("partial.bin"));
    EXPECT_EQ(notFound.getStatus(), 404);
    EXPECT_EQ(readTextFile(local("partial.bin")), "downloaded so far");
    // nginx's own 404 page is HTML, not JSON, and gets a different exception type from the one
    // above.
    EXPECT_THROW(checkResponse(notFound, json), NimbHtmlException);
}

TEST_F(NginxTransport, GzipBodiesAreInflated) {
    const std::string text = std::string(20000, 'z') + "end of a compressible text";
    writeBytes(server_->file("gz/text.txt"), text);
    Request request("t");
    request.setUrl(server_->url("/gz/text.txt"));
    request.setGet();
    request.addHeader("Accept-Encoding", "gzip");
    const HttpResponse response = request.perform();
    EXPECT_EQ(response.getStatus(), 200);
    EXPECT_EQ(response.getBody(), text);
    const auto& headers = response.getHeaders();
    // The headers still describe the body as it travelled, although getBody returns it inflated.
    // HTTP/2 carries header names in lower case, hence the spelling.
    EXPECT_NE(std::find(headers.begin(), headers.end(), "content-encoding: gzip\r\n"), headers.end());
}

// A small compressed body can inflate into a huge one: the inflated form stays within the memory
// limit too, while a download to a file is not limited.
TEST_F(NginxTransport, InflatedBodiesStayWithinTheMemoryLimit) {
    // A second deployment for this test alone; it has entries of its own, so it names the CA again
    // next to the limit of 1 MiB.
    test::TestDeployment limited(test::TestDeployment::Entries{
        {"tls/ca_bundle", test::TestCa::instance().caFile()}, {"transport/max_memory_body", "1048576"}});
    // Exactly 1048576 bytes, so the limit itself is still allowed; the other file inflates to 64
    // times as much.
    writeBytes(server_->file("gz/fits.txt"), std::string(1048576, 'z'));
    writeBytes(server_->file("gz/bomb.txt"), std::string(64 * 1048576, 'z'));
    for (const auto& [path, fits] :
         {std::make_pair("/gz/fits.txt", true), std::make_pair("/gz/bomb.txt", false)}) {
        Request request("t");
        request.setUrl(server_->url(path));
        request.setGet();
        request.addHeader("Accept-Encoding", "gzip");
        if (fits) {
            EXPECT_EQ(request.perform().getBody().size(), 1048576u);
            continue;
        }
        try {
            request.perform();
            ADD_FAILURE() << path << ": nothing thrown";
        } catch (const NimbException& e) {
            EXPECT_NE(std::string(e.what()).find("limit of 1048576 bytes"), std::string::npos) << e.what();
        }
    }
    Request toFile("t");
    toFile.setUrl(server_->url("/gz/bomb.txt"));
    toFile.setGet();
    EXPECT_EQ(toFile.performToFile(local("bomb.txt")).getStatus(), 200);
    EXPECT_EQ(QFileInfo(QString::fromStdString(local("bomb.txt"))).size(), 64 * 1048576);
}

TEST_F(NginxTransport, FirstContentEncodingLineDecides) {
    const std::string text = "pre-compressed body";
    // Both files are stored compressed outside /gz/, so nginx sends the bytes untouched and only
    // the added headers say how they are coded.
    writeBytes(server_->file("mixed.gz"), gzipped(text));
    writeBytes(server_->file("second.gz"), gzipped(text));

    Request mixed("t");
    mixed.setUrl(server_->url("/mixed.gz"));
    mixed.setGet();
    // GzIp is recognised whatever its case, and the body comes back inflated.
    EXPECT_EQ(mixed.perform().getBody(), text);

    Request second("t");
    second.setUrl(server_->url("/second.gz"));
    second.setGet();
    // identity comes first and gzip second, so the body stays as stored.
    EXPECT_EQ(second.perform().getBody(), gzipped(text));
}

TEST_F(NginxTransport, MovedAnswersAreFollowed) {
    for (const char* path : {"/r301", "/r302", "/chain"}) {
        Request request("t");
        request.setUrl(server_->url(path));
        request.setGet();
        const HttpResponse response = request.perform();
        EXPECT_EQ(response.getCurlCode(), 0) << path;
        EXPECT_EQ(response.getStatus(), 200) << path;
        EXPECT_EQ(response.getBody(), kHello) << path;
        // /r301 and /r302 give two status lines, while /chain gives three: 302, 301 and 200.
        EXPECT_GE(countStatusLines(response), 2u) << path;
        EXPECT_EQ(response.getHeaders().front().rfind("HTTP/2 30", 0), 0u) << path;
    }
    Request toFile("t");
    toFile.setUrl(server_->url("/r301"));
    toFile.setGet();
    const HttpResponse response = toFile.performToFile(local("followed.txt"));
    EXPECT_EQ(response.getStatus(), 200);
    // Only the final body may reach the file; nginx sends a short page with the 301 as well, which
    // must not be in it.
    EXPECT_EQ(readTextFile(local("followed.txt")), kHello);
    EXPECT_EQ(response.getBody(), "");
}

TEST_F(NginxTransport, OtherRedirectsAreReturnedAsTheyAre) {
    for (const auto& [path, status] : {std::make_pair("/r303", 303), std::make_pair("/r307", 307)}) {
        Request request("t");
        request.setUrl(server_->url(path));
        request.setGet();
        const HttpResponse response = request.perform();
        EXPECT_EQ(response.getCurlCode(), 0);
        EXPECT_EQ(response.getStatus(), status);
        // One status line means the redirect was not followed.
        EXPECT_EQ(countStatusLines(response), 1u);
        EXPECT_NE(response.getBody().find(std::to_string(status)), std::string::npos);
    }
}

TEST_F(NginxTransport, DownloadKeepsToTheSpeedLimit) {
    const std::string source = randomBytes(3 * 1024 * 1024, 3);
    writeBytes(server_->file("limited.bin"), source);
    NetworkSettings::instance().setDownloadSpeedLimit(512);
    Request request("t");
    request.setUrl(server_->url("/limited.bin"));
    request.setGet();
    const auto start = std::chrono::steady_clock::now();
    const HttpResponse response = request.performToFile(local("limited.bin"));
    const double seconds = secondsSince(start);
    EXPECT_TRUE(response.isSuccess());
    EXPECT_EQ(readTextFile(local("limited.bin")), source);
    // 3 MiB at 512 KiB/s is six seconds; libcurl takes in what the socket buffers hold (close to
    // 1 MiB on loopback) before it starts pacing. Unlimited, this takes a few milliseconds.
    EXPECT_GE(seconds, 3.0);
}

TEST_F(NginxTransport, UploadOfAFileKeepsToTheSpeedLimitButJsonDoesNot) {
    const std::string source = randomBytes(512 * 1024, 4);
    writeBytes(local("up.bin"), source);
    NetworkSettings::instance().setUploadSpeedLimit(128);

    Request put("t");
    put.setUrl(server_->url("/upload/limited.bin"));
    put.setPut(RequestBody("application/octet-stream", local("up.bin"), RequestBody::kFile));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(put.perform().getStatus(), 201);
    // 512 KiB at 128 KiB/s takes four seconds, again with one second of margin.
    EXPECT_GE(secondsSince(start), 3.0);
    EXPECT_EQ(readTextFile(server_->file("upload/limited.bin")), source);

    // The limit is now far lower, yet the body below comes from memory and not from a file, so it
    // must not be slowed.
    NetworkSettings::instance().setUploadSpeedLimit(1);
    const std::string json = "{\"pad\":\"" + std::string(64 * 1024, 'p') + "\"}";
    Request post("t");
    post.setUrl(server_->url("/echo"));
    post.setPost(RequestBody("application/json", json, RequestBody::kText));
    start = std::chrono::steady_clock::now();
    const HttpResponse response = post.perform();
    EXPECT_EQ(response.getBody(), json);
    // At 1 KB/s the body alone would take a minute.
    EXPECT_LT(secondsSince(start), 20.0);
}

TEST_F(NginxTransport, CancelThroughProgressEndsWithCode42) {
    writeBytes(server_->file("big.bin"), randomBytes(8 * 1024 * 1024, 5));
    RecordingProgress progress(true);
    Request request("t");
    request.setUrl(server_->url("/big.bin"));
    request.setGet();
    request.setProgressCallback(&progress, false, 0, 8 * 1024 * 1024);
    HttpResponse response;
    // A cancel comes back as a response with a curl code and does not throw.
    ASSERT_NO_THROW(response = request.performToFile(local("big.bin")));
    EXPECT_EQ(response.getCurlCode(), CURLE_ABORTED_BY_CALLBACK);
    EXPECT_FALSE(response.isSuccess());
    EXPECT_LT(readTextFile(local("big.bin")).size(), 8u * 1024 * 1024);
}

TEST_F(NginxTransport, HandlesAreReusedPerHostAndDiscardedAfterAFailure) {
    // Makes one exchange with a new Request and returns its curl code and local port. The port
    // identifies the connection: two exchanges with the same port shared one.
    auto get = [&](const std::string& path) {
        Request request("t");
        request.setUrl(server_->url(path));
        request.setGet();
        const HttpResponse response = request.perform();
        return std::make_pair(response.getCurlCode(), request.getTransfer().getAddressInfo().localPort);
    };
    const auto first = get("/hello.txt");
    const auto second = get("/hello.txt");
    EXPECT_EQ(first.first, 0);
    // The second exchange ran on the first one's connection.
    EXPECT_EQ(first.second, second.second);
    // The exchanges ran one after the other, so one handle served both. The pool is keyed by host
    // alone, without the port.
    EXPECT_EQ(CurlHandlePool::instance().size("127.0.0.1"), 1u);

    // A failed exchange with the host drops its pooled handles.
    Request cancelled("t");
    RecordingProgress progress(true);
    writeBytes(server_->file("big.bin"), randomBytes(4 * 1024 * 1024, 6));
    cancelled.setUrl(server_->url("/big.bin"));
    cancelled.setGet();
    cancelled.setProgressCallback(&progress, false, 0, 0);
    EXPECT_EQ(cancelled.perform().getCurlCode(), CURLE_ABORTED_BY_CALLBACK);
    EXPECT_EQ(CurlHandlePool::instance().size("127.0.0.1"), 0u);
    const auto third = get("/hello.txt");
    EXPECT_EQ(third.first, 0);
    EXPECT_NE(third.second, second.second);
}

TEST_F(NginxTransport, HostWithoutDotsIsNeverPooled) {
    // The host is the URL's first dotted run: here there is none.
    writeBytes(server_->file("plain"), kHello);
    Request request("t");
    request.setUrl(server_->url("/plain", "localhost"));
    request.setGet();
    EXPECT_EQ(request.perform().getBody(), kHello);
    // Looks at the whole pool, so it relies on the TearDown of earlier tests having emptied it.
    EXPECT_TRUE(CurlHandlePool::instance().hosts().empty());
}

TEST_F(NginxTransport, EveryExchangeIsDumped) {
    auto recorder = std::make_shared<RecordingDumpHandler>();
    setDumpHandler(recorder);
    Request request("S3Api::upload");
    request.setUrl(server_->url("/r302"));
    request.setGet();
    // The count is only recorded here: the exchange succeeds at once, so one dump is expected and
    // not three.
    request.setRetryTimes(2);
    request.performDownload();
    ASSERT_EQ(recorder->exchanges.size(), 1u);
    const ReqResDumper::Exchange& exchange = recorder->exchanges.front();
    // The dump names the URL that was asked for, while status and body below belong to the target
    // of the redirect.
    EXPECT_EQ(exchange.url, server_->url("/r302"));
    EXPECT_EQ(exchange.methodName, "GET");
    EXPECT_EQ(exchange.info.tag, "S3Api::upload");
    EXPECT_EQ(exchange.info.retryCount, 2);
    EXPECT_TRUE(exchange.info.downloadLimited);
    EXPECT_EQ(exchange.address.primaryIp, "127.0.0.1");
    EXPECT_EQ(exchange.status, 200);
    EXPECT_EQ(exchange.curlCode, 0);
    EXPECT_TRUE(exchange.success);
    EXPECT_EQ(exchange.responseBody, kHello);
    EXPECT_EQ(exchange.curlReport, "");
    ASSERT_FALSE(exchange.sentHeaders.empty());
    // Accepts either spelling of the header name, but it has to be the last line sent, so no blank
    // line may follow it.
    EXPECT_EQ(exchange.sentHeaders.back().rfind("accept:", 0) == 0 ||
                  exchange.sentHeaders.back().rfind("Accept:", 0) == 0,
              true);
}

}  // namespace
}  // namespace pellora
