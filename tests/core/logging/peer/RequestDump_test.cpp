#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTime>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/config/NimbConfig.h"
#include "core/json/JsonQtDocument.h"
#include "core/logging/DefaultDumpHandlerImpl.h"
#include "core/logging/DefaultLogWriter.h"
#include "core/logging/LogFiles.h"
#include "core/logging/LogSettings.h"
#include "core/sign/SignReqBuilder.h"
#include "core/task/ApiSignRequest.h"
#include "core/task/ApiTaskResultVoid.h"
#include "core/task/TaskType.h"
#include "pellora/Session.h"
#include "support/LogCapture.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

// The 45 milliseconds show that the dump does not pad them: the begin time ends in 03.45, not
// 03.045. Adding 1234 ms gives 3.045 + 1.234 = 4.279 seconds, the end time in the expected blocks.
const QDateTime kStart(QDate(2024, 3, 5), QTime(9, 7, 3, 45));

// Builds the exchange that the cases below start from and then adjust. The failed one alone gets
// headers and bodies, so a case that needs them has to pass false.
ReqResDumper::Exchange exchange(bool success) {
    ReqResDumper::Exchange e;
    e.url = "https://127.0.0.1:8443/api/v3/items?limit=20";
    e.methodName = success ? "GET" : "POST";
    e.info.tag = "SignReqBuilder::SignReqBuilder";
    e.info.retryCount = 1;
    e.info.start = TimePoint(kStart);
    e.info.end = TimePoint(kStart.addMSecs(1234));
    // The remote end comes first and the local end second; the dumps print port 8443 as remote and
    // 50123 as local.
    e.address = {"127.0.0.1", 8443, "127.0.0.1", 50123};
    e.curlCode = 0;
    e.status = success ? 200 : 500;
    e.success = success;
    if (!success) {
        e.sentHeaders = {"POST /api/v3/items?limit=20 HTTP/2", "Host: 127.0.0.1:8443",
                         "JOV-Sid:0123456789abcdefghij"};
        e.requestBody = R"({"account":"a","password":"p"})";
        // The line ends and the empty last line are here to be tidied away: the dump shows two
        // header lines with plain newlines. The blanks around the response body below are trimmed
        // in the same way.
        e.responseHeaders = {"HTTP/2 500 \r\n", "content-type: application/json\r\n", "\r\n"};
        e.responseBody = " {\"result\":\"error\"} \n";
    }
    return e;
}

class RequestDumpTest : public ::testing::Test {
protected:
    // A successful exchange does not reach level 1, so its block is written only at threshold 0.
    // The threshold is not part of the fixture object, hence the reset to 1 after each test.
    void SetUp() override { setLogThreshold(0); }
    void TearDown() override { setLogThreshold(1); }

    test::LogCapture log_;
};

// The short form leaves out the retry count, although the exchange has one, as well as the libcurl
// code, headers and bodies.
TEST_F(RequestDumpTest, SuccessfulExchangeIsDumpedInShortForm) {
    EXPECT_EQ(log_.dumpInTask(500, exchange(true)),
              "-->task [500](task_dovi)\n"
              "-->req, from[SignReqBuilder::SignReqBuilder], begin(24-03-05 09:07:03.45)\n"
              "-SUCCESS-\n"
              "url:https://127.0.0.1:8443/api/v3/items?limit=20\n"
              "method: GET\n"
              "remote:127.0.0.1:8443\n"
              "local:127.0.0.1:50123\n"
              "\n"
              "res:-{\n"
              "httpCode:200\n"
              "}-\n"
              "<--req, end(24-03-05 09:07:04.279), time:1234ms\n"
              "\n"
              "<--task [500](task_dovi)\n\n");
}

// Two kinds of masking meet here. The JOV-Sid value has 20 characters, of which the first ten
// become marks and the last ten stay. The password member is cut out of the body altogether and
// the comma before it remains, so the dumped body is {"account":"a",} and no longer valid JSON.
TEST_F(RequestDumpTest, FailedExchangeShowsWhatWasSentAndAnswered) {
    ReqResDumper::Exchange e = exchange(false);
    e.curlCode = 0;
    EXPECT_EQ(log_.dumpInTask(501, e),
              "-->task [501](task_dovi)\n"
              "-->req, from[SignReqBuilder::SignReqBuilder], begin(24-03-05 09:07:03.45)\n"
              "-FAIL-\n"
              "retry times:1\n"
              "url:https://127.0.0.1:8443/api/v3/items?limit=20\n"
              "method: POST\n"
              "remote:127.0.0.1:8443\n"
              "local:127.0.0.1:50123\n"
              "\n"
              "headers:-{\n"
              "POST /api/v3/items?limit=20 HTTP/2\nHost: 127.0.0.1:8443\nJOV-Sid:##########abcdefghij\n"
              "}-\n"
              "\n"
              "body:-{\n"
              "{\"account\":\"a\",}\n"
              "}-\n"
              "\n"
              "res:-{\n"
              "httpCode:500\n"
              "curlCode:0\n"
              "\n"
              "res_headers:-{\n"
              "HTTP/2 500\ncontent-type: application/json\n"
              "}-\n"
              "\n"
              "res_body:-{\n"
              "{\"result\":\"error\"}\n"
              "}-\n"
              "}-\n"
              "<--req, end(24-03-05 09:07:04.279), time:1234ms\n"
              "\n"
              "<--task [501](task_dovi)\n\n");
}

// With a code other than 0 the libcurl report appears as debug_info between the retry count and
// the URL, without its leading blanks. The emptied response headers and body leave no empty
// sections behind: the line after curlCode:7 closes the response.
TEST_F(RequestDumpTest, TransportFailureShowsLibcurlsReportAndItsCode) {
    ReqResDumper::Exchange e = exchange(false);
    e.curlCode = 7;
    e.status = 0;
    e.curlReport = "  Trying 127.0.0.1:1...\nconnect to 127.0.0.1 port 1 failed: Connection refused\n";
    e.responseHeaders.clear();
    e.responseBody.clear();
    const std::string block = log_.dumpInTask(502, e);
    EXPECT_NE(
        block.find("-FAIL-\nretry times:1\ndebug_info:-{\nTrying 127.0.0.1:1...\nconnect to 127.0.0.1 port 1 "
                   "failed: Connection refused\n}-\n\nurl:"),
        std::string::npos)
        << block;
    EXPECT_NE(block.find("\nres:-{\nhttpCode:0\ncurlCode:7\n}-\n<--req, end("), std::string::npos) << block;
}

TEST_F(RequestDumpTest, TransfersLeaveTheirBodiesOut) {
    ReqResDumper::Exchange download = exchange(false);
    download.info.downloadLimited = true;
    const std::string downloadBlock = log_.dumpInTask(503, download);
    EXPECT_EQ(downloadBlock.find("res_body:-{"), std::string::npos);
    // "body:-{" is also the tail of "res_body:-{", so this search proves something only because
    // the line above has ruled out the response body.
    EXPECT_NE(downloadBlock.find("body:-{"), std::string::npos);

    ReqResDumper::Exchange upload = exchange(false);
    upload.info.uploadLimited = true;
    const std::string uploadBlock = log_.dumpInTask(504, upload);
    // The leading newline is needed: without it the search would hit the "res_body:-{" that this
    // block must contain.
    EXPECT_EQ(uploadBlock.find("\nbody:-{"), std::string::npos);
    EXPECT_NE(uploadBlock.find("res_body:-{"), std::string::npos);
}

// The answer invalidAccessID changes how the Authorization header is dumped: the access id is
// shown in full, while the signature after the last colon stays hidden. JOV-Sid keeps its usual
// mask of ten characters.
TEST_F(RequestDumpTest, InvalidAccessIdAnswerRevealsTheWholeAccessIdButNoSignature) {
    ReqResDumper::Exchange e = exchange(false);
    e.sentHeaders = {"Authorization:JOV-2:session-access-id-42:c2lnbmF0dXJl", "JOV-Sid:0123456789abcdefghij"};
    e.responseBody = R"({"result":"invalidAccessID"})";
    const std::string block = log_.dumpInTask(505, e);
    EXPECT_NE(block.find("session-access-id-42"), std::string::npos) << block;
    EXPECT_EQ(block.find("c2lnbmF0dXJl"), std::string::npos) << block;
    EXPECT_NE(block.find("JOV-Sid:##########abcdefghij"), std::string::npos) << block;

    // The same exchange marked as a download has to hide the access id again, although its answer
    // still says invalidAccessID.
    e.info.downloadLimited = true;  // not for transfers
    EXPECT_EQ(log_.dumpInTask(506, e).find("session-access-id-42"), std::string::npos);
}

// An empty tag drops the whole from[...] part, so "-->req, " is followed directly by the begin
// time.
TEST_F(RequestDumpTest, EmptyTagLongExchangeAndDumpsOutsideAnyTask) {
    ReqResDumper::Exchange e = exchange(true);
    e.info.tag.clear();
    // Two days are 172800000 ms, and 5 more give 172800005. The dump puts the count of whole days
    // in front of the total and does not subtract them from it.
    e.info.end = TimePoint(kStart.addDays(2).addMSecs(5));
    DefaultDumpHandlerImpl().dump(e);  // outside any task: written at once as a block of its own
    ASSERT_TRUE(log_.sync());
    const std::string block = log_.blockContaining("-->req, begin(24-03-05 09:07:03.45)\n");
    ASSERT_NE(block, "");
    // rfind with position 0 can match only at the start, so this checks that the block begins with
    // the frame for lines outside a task.
    EXPECT_EQ(block.rfind("-->task [-1](unknown)\n", 0), 0u) << block;
    EXPECT_NE(block.find("), time:day_passed:2,172800005ms\n"), std::string::npos) << block;
}

TEST_F(RequestDumpTest, SuccessAloneStaysOutOfTheLogAtTheDefaultLevel) {
    setLogThreshold(1);
    EXPECT_EQ(log_.dumpInTask(507, exchange(true)), "");
    EXPECT_NE(log_.dumpInTask(508, exchange(false)), "");
}

// Binary mode keeps each "\r\n" of the log file, which the searches below rely on. A file that
// cannot be opened gives an empty string, so callers must check for that before they take a
// missing secret as proof.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts failures and ignores successes. One sink serves both requests of a test, so the count
// adds up: 1 after the first failure and 2 after the second. The plain int is read right after
// submit, which is why the adapters are set not to run asynchronously.
class Sink : public INimbCallbackVoid {
public:
    bool isCanceled() override { return false; }
    void onSuccessed() override {}
    void onFailed(int, const std::string&, const std::string&) override { ++failures; }
    int failures = 0;
};

class SignInClient : public ApiSignRequest {
public:
    explicit SignInClient(std::string server) : ApiSignRequest(kTaskAccount), server_(std::move(server)) {}
    std::string getServer() override { return server_; }

private:
    std::string server_;
};

// Failed exchanges that carry secrets everywhere a request and its answer can carry them; the
// day's log file must show none of them, while keeping what the diagnosis program reads.
TEST(RequestDumpSecrets, NoSecretReachesTheLogFile) {
    test::TestDeployment deployment({{"tls/ca_bundle", test::TestCa::instance().caFile()}});
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    NimbConfig::instance().setWorkFolder(work.path().toStdString());
    // Here the capture is built around the writer that fills the log file, so the test sees what
    // ends up on disk. It is declared after the temporary folder and thus destroyed before the
    // folder is removed.
    test::LogCapture log(std::make_shared<DefaultLogWriter>());
    setLogThreshold(1);

    test::StandInService service;
    service.route(
        "POST", "/api/signin",
        [](const test::RecordedRequest&) {
            // The answer repeats the pattern of the request: secrets in JSON members, in a cookie,
            // in a header of its own and in the query of a redirect address. Status 400 makes the
            // exchange fail, without which the threshold of 1 would keep it out of the log.
            test::StandInAnswer answer = test::StandInAnswer::json(
                R"({"result":"InvalidPassword","msg":"bad","access_token":"SECRET-resp-access",)"
                R"("refresh_token":"SECRET-resp-refresh","mac_key":"SECRET-resp-mac"})",
                400);
            answer.headers = {{"Set-Cookie", "wps_sid=SECRET-resp-cookie; Path=/"},
                              {"X-Session-Token", "SECRET-resp-header"},
                              {"Location", "https://127.0.0.1/next?token=SECRET-resp-location"}};
            return answer;
        },
        test::StandInService::Auth::Unsigned);

    const Session session("session-access-id-42", "SECRET-session-key", "sid", "user");
    SignInClient client(service.url());
    std::unique_ptr<SignReqBuilder> builder = client.createBuilder(SignReqBuilder::kPost, &session);
    builder->appendPath("/api/signin");
    builder->addQuery("token", std::string("SECRET-query-token"));
    builder->addQuery("signature", std::string("SECRET-query-signature"));
    builder->addHeader("JOV-Sid", "SECRET-session-id-0123456789");
    builder->addHeader("X-Auth-Token", "SECRET-header-token");
    builder->addHeader("x-amz-security-token", "SECRET-amz-token");
    builder->addCookie("wps_sid", "SECRET-cookie-sid");
    builder->addCookie("csrf", "SECRET-cookie-csrf");
    builder->addJson("account", "user@example.test");
    builder->addJson("password", "SECRET-body-password");
    builder->addJson("access_token", "SECRET-body-access");
    // This value is a string that itself contains JSON. Its secrets are found only if the masking
    // looks inside strings, or matches the member names in their escaped form.
    builder->addJson("payload",
                     std::string(R"({"refresh_token":"SECRET-embedded-refresh","smscode":"SECRET-sms"})"));
    // The second password sits one level down under a harmless name, so masking the top-level
    // members alone would miss it.
    JsonQtDocument nested;
    nested.setObject();
    nested.root().addMember("password", std::string("SECRET-second-password"), nested);
    builder->addJson("profile", nested.root());

    auto sink = std::make_shared<Sink>();
    auto adapter = std::make_unique<ApiTaskResultVoid>(sink);
    adapter->setTaskAsync(false);
    client.submit(*builder, std::move(adapter));
    ASSERT_EQ(sink->failures, 1);
    const test::RecordedRequest sent = service.lastRequest();
    const std::string authorization = sent.header("Authorization");
    // An empty header would also make the signature below empty, and find() reports an empty
    // string as found at 0.
    ASSERT_FALSE(authorization.empty());
    // The signature is made while the request is sent, so it cannot be a constant in the test. It
    // is the text after the last colon of the header that the service received.
    const std::string signature = authorization.substr(authorization.rfind(':') + 1);

    // A refused connection carries its secret in the URL only.
    SignInClient refused("https://127.0.0.1:1");
    std::unique_ptr<SignReqBuilder> second = refused.createBuilder(SignReqBuilder::kGet, &session);
    second->appendPath("/api/signin").addQuery("access_token", std::string("SECRET-refused-query"));
    auto secondAdapter = std::make_unique<ApiTaskResultVoid>(sink);
    secondAdapter->setTaskAsync(false);
    refused.submit(*second, std::move(secondAdapter));
    ASSERT_EQ(sink->failures, 2);

    ASSERT_TRUE(log.sync());
    const std::string text = readFile(logFilePath(work.path().toStdString() + "/"));
    // Without this check an empty or missing file would pass each search for a secret.
    ASSERT_NE(text, "");
    // "SECRET-session" is listed besides the full session id because the end of a JOV-Sid value
    // stays readable: a search for the whole value alone would succeed even if most of it were
    // shown.
    for (const std::string secret :
         {"SECRET-query-token",     "SECRET-query-signature",  "SECRET-session-id-0123456789",
          "SECRET-session",         "SECRET-header-token",     "SECRET-amz-token",
          "SECRET-cookie-sid",      "SECRET-cookie-csrf",      "SECRET-body-password",
          "SECRET-body-access",     "SECRET-embedded-refresh", "SECRET-sms",
          "SECRET-second-password", "SECRET-resp-access",      "SECRET-resp-refresh",
          "SECRET-resp-mac",        "SECRET-resp-cookie",      "SECRET-resp-header",
          "SECRET-resp-location",   "SECRET-refused-query",    "SECRET-session-key"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " is in the log:\n" << text;
    }
    EXPECT_EQ(text.find(signature), std::string::npos) << "the request's signature is in the log";

    // What the diagnosis program looks for is still there.
    EXPECT_NE(text.find("\r\nurl:" + service.url() + "/api/signin?token="), std::string::npos) << text;
    // The file has "\r\n" where the captured blocks above have "\n". With a line end on both sides
    // the port must match in full, not just as the start of a longer number.
    EXPECT_NE(text.find("\r\nremote:127.0.0.1:" + std::to_string(service.port()) + "\r\n"),
              std::string::npos);
    // The local port is chosen by the system for each connection, so the search stops before it.
    EXPECT_NE(text.find("\r\nlocal:127.0.0.1:"), std::string::npos);
    EXPECT_NE(text.find("user@example.test"), std::string::npos) << "other members stay readable";
    EXPECT_NE(text.find("wps_sid="), std::string::npos) << "cookie names stay readable";
}

// Answers of status 200 that still fail: one cut short (libcurl code 18), whose body is dumped, and
// one that does not parse, whose text reaches the log as the task's exception. Both carry the
// secrets of a sign-in answer, a store's credentials and a link's share id.
TEST(RequestDumpSecrets, FailedAnswersOfStatus200KeepTheirSecretsOutOfTheLogFile) {
    test::TestDeployment deployment({{"tls/ca_bundle", test::TestCa::instance().caFile()}});
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    NimbConfig::instance().setWorkFolder(work.path().toStdString());
    test::LogCapture log(std::make_shared<DefaultLogWriter>());
    setLogThreshold(1);

    const std::string secrets =
        R"("secretkey":"SECRET-secretkey","ssid":"SECRET-ticket","jov_sid":"SECRET-jov-sid",)"
        R"("accesskey":"SECRET-accesskey","sessiontoken":"SECRET-sessiontoken",)"
        R"("authorization":"SECRET-upload-authorization","sid":"SECRET-share-id","token":"SECRET-token")";
    test::StandInService service;
    for (const char* path : {"/api/cut", "/api/unreadable"}) {
        // The handler runs after this loop step has ended, so it holds copies of the flag and of
        // the secrets instead of references.
        const bool cut = std::string(path) == "/api/cut";
        service.route(
            "POST", path,
            [secrets, cut](const test::RecordedRequest&) {
                // Cut short after the secrets, or never closed at all.
                const std::string padding = R"(,"padding":")" + std::string(400, 'p') + "\"}";
                return test::StandInAnswer::json(cut ? "{" + secrets + padding
                                                     : R"({"result":"ok",)" + secrets);
            },
            test::StandInService::Auth::Unsigned);
    }
    // A limit of 40 past the size of the secrets lets them through whole, followed by 27 of the
    // filler characters. Several faults are queued so that a repeated request meets a cut answer
    // too.
    for (int i = 0; i < 4; ++i) {
        service.queueFault("POST", "/api/cut",
                           test::StandInFault::truncateAfter(static_cast<long>(secrets.size()) + 40));
    }

    const Session session("session-access-id-42", "SECRET-session-key", "sid", "user");
    SignInClient client(service.url());
    auto sink = std::make_shared<Sink>();
    for (const char* path : {"/api/cut", "/api/unreadable"}) {
        std::unique_ptr<SignReqBuilder> builder = client.createBuilder(SignReqBuilder::kPost, &session);
        builder->appendPath(path);
        auto adapter = std::make_unique<ApiTaskResultVoid>(sink);
        adapter->setTaskAsync(false);
        client.submit(*builder, std::move(adapter));
    }
    // Both answers have status 200, so this count proves that neither the cut one nor the
    // unparsable one is taken for a success.
    ASSERT_EQ(sink->failures, 2);

    ASSERT_TRUE(log.sync());
    const std::string text = readFile(logFilePath(work.path().toStdString() + "/"));
    // Both failures are in the log, masked.
    EXPECT_NE(text.find("\r\ncurlCode:18\r\n"), std::string::npos) << text;
    // The unparsable answer gets into the log by another way than the dump, as the text of an
    // exception, and must be masked there as well.
    EXPECT_NE(text.find("on task exception:-{"), std::string::npos) << text;
    // SECRET-secretkey has 16 characters and gives 16 marks. Finding the masked member shows that
    // the answer was logged, so the searches below do not pass merely because it is absent.
    EXPECT_NE(text.find("\"secretkey\":\"################\""), std::string::npos) << text;
    for (const std::string secret :
         {"SECRET-secretkey", "SECRET-ticket", "SECRET-jov-sid", "SECRET-accesskey", "SECRET-sessiontoken",
          "SECRET-upload-authorization", "SECRET-share-id", "SECRET-token", "SECRET-session-key"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " is in the log:\n" << text;
    }
}

}  // namespace
}  // namespace pellora
