// Sign-in as a host program does it: the kit loaded with dlopen by its absolute path, reached only
// through GetNimbModule and its exported classes, against the account service's stand-in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pellora/INimbModule.h"
#include "support/AccountStandIn.h"
#include "support/AccountUserStandIn.h"
#include "support/AwaitedAnswer.h"
#include "support/CannedAnswers.h"
#include "support/KitHost.h"
#include "support/NoticeStandIn.h"
#include "support/PeerProcess.h"
#include "support/StandInCipher.h"
#include "support/StandInService.h"
#include "support/SuiteStart.h"
#include "support/TestCa.h"

namespace {

using namespace std::chrono_literals;
using pellora::INimbCallback;
using pellora::Session;
using pellora::test::RecordedRequest;
using pellora::test::StandInAnswer;
using pellora::test::StandInFault;
using pellora::test::StandInService;

constexpr char kAccessId[] = "aG9zdC1lMmUtYWNjZXNzLWlk";
constexpr char kSecretKey[] = "9f1a61db8e149f32f2141467ef38d05338fe7b37";
constexpr char kAccount[] = "ann@pellora.test";
// The spaces and the non-ASCII characters make the encoding of the password part of what each
// successful sign-in tests.
constexpr char kPassword[] = "correct horse 电池";
constexpr char kUserId[] = "10001";
// The route, the event filter and the header checks all match on this path, so usage requests can
// be told from sign-ins on the same service.
constexpr char kUsagePath[] = "/jovv6internet/infos.ads";

// What reached one callback object; outlives the callback so a test can look after releasing it.
struct Outcome {
    // Held while a callback fills the fields and while wait() looks at calls. Tests read the
    // fields without it once wait() has returned, which relies on no second call arriving.
    std::mutex lock;
    std::condition_variable changed;
    // Counts successes and failures alike. It is what wait() watches, and a value above 1 would
    // mean one sign-in was answered twice.
    int calls = 0;
    std::string sessionId;
    std::string userId;
    std::string accessId;
    std::string secretKey;
    // Only onFailed sets this, so -1 after a finished call means success. It is also -1 before any
    // call, so it proves nothing unless calls is above 0.
    int code = -1;
    std::string result;
    std::string message;
    bool onCallingThread = false;

    // Gives up after 20 seconds and returns false. The condition is tested before sleeping, so an
    // answer that arrived before the wait began is not missed.
    bool wait() {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, 20s, [this] { return calls > 0; });
    }
};

class SessionCallback : public INimbCallback<Session> {
public:
    // The constructing thread is taken as the calling one, so the object has to be made on the
    // thread that then calls signin.
    explicit SessionCallback(std::shared_ptr<Outcome> outcome)
        : outcome_(std::move(outcome)), caller_(std::this_thread::get_id()) {}

    // Cancelling is never asked for, so when a callback hears nothing the reason is its release
    // and not this answer.
    bool isCanceled() override { return false; }
    // The strings are copied into the outcome, so nothing read later depends on the session object
    // that was passed in.
    void onSuccessed(const Session& session) override {
        record([&](Outcome& o) {
            o.sessionId = session.getJovSid();
            o.userId = session.getUserId();
            o.accessId = session.getKeyPair().getAccessId();
            o.secretKey = session.getKeyPair().getSecretKey();
        });
    }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        record([&](Outcome& o) {
            o.code = code;
            o.result = result;
            o.message = message;
        });
    }

private:
    // Both outcomes go through here. The fields are filled and counted under one lock, so a waiter
    // that sees calls above 0 also sees the finished fields.
    template <typename Fill>
    void record(Fill fill) {
        std::lock_guard<std::mutex> guard(outcome_->lock);
        fill(*outcome_);
        // Compared here because this runs on whichever thread the kit delivers on; the sign-in
        // test expects it to differ from the caller.
        outcome_->onCallingThread = std::this_thread::get_id() == caller_;
        ++outcome_->calls;
        outcome_->changed.notify_all();
    }

    // Shared with the test, so the outcome stays readable after the callback is destroyed.
    std::shared_ptr<Outcome> outcome_;
    std::thread::id caller_;
};

// The stand-ins and the loaded kit, once per test process.
class SigninEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_.run(startPeers); }

    // Throws what did not start; every test then fails on it.
    static void startPeers() {
        // Done before the kit starts, so that proxy settings of the machine cannot divert requests
        // meant for the loopback addresses.
        pellora::test::clearProxyEnvironment();
        folder_ = new QTemporaryDir();
        // The account host is 127.0.0.1; its address list holds two more addresses of this machine.
        StandInService::Options options;
        // The last two are repeated under [lists] in the deployment file below. The gateway test
        // needs them, as it expects the sign-in to move to a second address.
        options.addresses = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
        service_ = new StandInService(options);
        accounts_ = new pellora::test::AccountStandIn(*service_, kAccessId, kSecretKey);
        accounts_->addAccount({kAccount, kPassword, kUserId, "Ann", "13800000000"});
        // Usage events arrive without a signature, so this route is marked unsigned; the empty
        // JSON object is answer enough, since tests look only at the recorded requests.
        service_->route(
            "GET", kUsagePath, [](const RecordedRequest&) { return StandInAnswer::json("{}"); },
            StandInService::Auth::Unsigned);

        const std::string deployment = folder_->filePath("deployment.ini").toStdString();
        // The stream is a temporary that is closed at the end of this statement, so the whole file
        // is on disk before the kit is loaded.
        std::ofstream(deployment) << "[hosts]\naccount=127.0.0.1\nnotice=127.0.0.1:" << service_->port()
                                  << "\n[account]\naccess_id=" << kAccessId << "\nsecret_key=" << kSecretKey
                                  << "\n[tls]\nca_bundle=" << pellora::test::TestCa::instance().caFile()
                                  << "\n[usage]\nserver=" << service_->url()
                                  << "\n[lists]\naddresses=127.0.0.2,127.0.0.3\n";
        // Set before the library is loaded, so the path is in place whenever the kit first reads
        // it. The last argument replaces a value already in the environment.
        setenv("PELLORA_DEPLOYMENT", deployment.c_str(), 1);

        kit_ = new pellora::test::KitHost(PELLORA_LIBRARY_PATH);
        module_ = kit_->module();
        // The exception ends the start here, before the null module can be used, and carries the
        // loader's own reason.
        if (module_ == nullptr) {
            throw std::runtime_error("the kit did not load: " + kit_->failure());
        }
        workFolder_ = folder_->filePath("work").toStdString();
        pellora::INimbConfig* config = kit_->start(workFolder_);
        config->setLogLevel(0);
        // One general thread: tasks end in the order they were submitted.
        config->setThreadCount(pellora::INimbConfig::kGeneralPool, 1);
        kit_->setServers(service_->url());
        // A host's identity: usage events are sent only for a known platform id.
        kit_->setIdentity({"writer", "11.2.0", "device-e2e", "pellora-test"});
        // Ownership passes to the suite, which shares this facade among its tests and deletes it
        // in TearDownTestSuite.
        account_ = module_->createAccount().release();
    }

    static void TearDownTestSuite() {
        // The facade comes from the loaded library, so it goes before the kit host. After a start
        // that failed halfway the unset pointers are still null, and deleting null does nothing.
        delete account_;
        delete kit_;
        // The service stops before the stand-ins that its handlers call.
        delete service_;
        delete accounts_;
        // Last, because deleting a QTemporaryDir removes the directory, and with it the deployment
        // file and the kit's work folder.
        delete folder_;
    }

    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on null
        // pointers after a failed start.
        ASSERT_TRUE(start_.started());
        // The service is shared by the whole suite, so each test begins with an empty record. A
        // usage event sent late by an earlier test can still arrive afterwards.
        service_->clearRequests();
        accepted_ = accounts_->acceptedSignins();
        refused_ = accounts_->refusedSignins();
    }

    // Submits a sign-in and blocks until it is answered. The local callback stays alive through
    // the wait, which matters because a released callback is not called. On a timeout the test is
    // marked failed and the outcome comes back with calls at 0.
    std::shared_ptr<Outcome> signin(const std::string& password) {
        auto outcome = std::make_shared<Outcome>();
        auto callback = std::make_shared<SessionCallback>(outcome);
        account_->getLoginApi()->signin(kAccount, password, callback);
        EXPECT_TRUE(outcome->wait());
        return outcome;
    }

    // The usage events received so far, each as its unpacked query text.
    static std::vector<std::string> usageEvents() {
        std::vector<std::string> events;
        for (const RecordedRequest& request : service_->requests()) {
            if (request.path() == kUsagePath) {
                events.push_back(
                    QByteArray::fromBase64(QByteArray::fromStdString(request.queryValue("d"))).toStdString());
            }
        }
        return events;
    }

    // Polls up to 200 times with 50 ms between, about 10 seconds plus the time the condition
    // takes, then checks once more after the last sleep.
    static bool waitFor(const std::function<bool()>& condition) {
        for (int i = 0; i < 200; ++i) {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return condition();
    }

    // QDir::Time sorts the newest file first, so front() is the log written last. With no log yet
    // the result is empty, which lets waitFor poll before the file exists.
    static std::string dayLog() {
        const QDir folder(QString::fromStdString(workFolder_ + "/pelloralog"));
        const QFileInfoList logs = folder.entryInfoList({"*.log"}, QDir::Files, QDir::Time);
        return logs.isEmpty() ? std::string()
                              : pellora::test::readTextFile(logs.front().filePath().toStdString());
    }

    inline static pellora::test::SuiteStart start_;
    static QTemporaryDir* folder_;
    static StandInService* service_;
    static pellora::test::AccountStandIn* accounts_;
    static pellora::test::KitHost* kit_;
    static pellora::INimbModule* module_;
    static pellora::INimbAccount* account_;
    static std::string workFolder_;
    // Not static: gtest builds a new fixture object for each test, and SetUp fills these afresh.
    int accepted_ = 0;
    int refused_ = 0;
};

QTemporaryDir* SigninEndToEnd::folder_ = nullptr;
StandInService* SigninEndToEnd::service_ = nullptr;
pellora::test::AccountStandIn* SigninEndToEnd::accounts_ = nullptr;
pellora::test::KitHost* SigninEndToEnd::kit_ = nullptr;
pellora::INimbModule* SigninEndToEnd::module_ = nullptr;
pellora::INimbAccount* SigninEndToEnd::account_ = nullptr;
std::string SigninEndToEnd::workFolder_;

TEST_F(SigninEndToEnd, SignsInOnAWorkerThreadAndLogsTheExchangeWithoutThePassword) {
    const auto outcome = signin(kPassword);
    ASSERT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->code, -1) << outcome->result << ": " << outcome->message;
    EXPECT_EQ(outcome->userId, kUserId);
    pellora::test::StandInSession issued;
    ASSERT_TRUE(accounts_->findSession(outcome->sessionId, issued)) << "a session the service issued";
    EXPECT_EQ(outcome->accessId, issued.accessId);
    EXPECT_EQ(outcome->secretKey, issued.secretKey);
    EXPECT_FALSE(outcome->onCallingThread);
    EXPECT_EQ(accounts_->acceptedSignins(), accepted_ + 1);

    RecordedRequest request;
    // Usage events may be recorded too, so the path is checked. The last match is kept, and this
    // test makes only one sign-in.
    for (const RecordedRequest& each : service_->requests()) {
        if (each.path() == "/api/signin") {
            request = each;
        }
    }
    EXPECT_EQ(request.checkFailure, "") << "signed with the application key pair";
    // 12 is the length of the searched text, from the opening quote of the name to the opening
    // quote of the value. In {"password":"Qx=="} the match is at 1, start is 13, the closing quote
    // is at 17, and the four characters Qx== are taken.
    const size_t start = request.body.find("\"password\":\"") + 12;
    const std::string enciphered = request.body.substr(start, request.body.find('"', start) - start);

    // The log can be written after the callback has run. Waiting for the request's path first
    // keeps the absence checks below from passing merely because the log is still empty.
    ASSERT_TRUE(waitFor([] { return dayLog().find("/api/signin") != std::string::npos; })) << dayLog();
    const std::string log = dayLog();
    EXPECT_NE(log.find("(task_account)"), std::string::npos);
    EXPECT_EQ(log.find(enciphered), std::string::npos) << "the password member is not logged";
    EXPECT_EQ(log.find(outcome->secretKey), std::string::npos) << "nor the session's secret";
}

TEST_F(SigninEndToEnd, WrongPasswordReachesOnFailedWithTheServicesResult) {
    const auto outcome = signin("wrong horse");
    ASSERT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->code, 403);
    EXPECT_EQ(outcome->result, "WrongPassword");
    EXPECT_EQ(outcome->message, "account or password is wrong");
    EXPECT_EQ(outcome->sessionId, "");
    // An increase of exactly one shows that the refusal came from the service and that a wrong
    // password is not tried again.
    EXPECT_EQ(accounts_->refusedSignins(), refused_ + 1);
}

// A sign-in answer that does not parse reaches the host as the text it is; the session's id and
// secret in it are masked by name as in the log, and the rest stays readable.
TEST_F(SigninEndToEnd, AnUnreadableSigninAnswerReachesOnFailedWithoutTheSessionsSecrets) {
    // Both values are distinctive, so finding either in the message can only mean that it leaked
    // from the answer.
    const std::string sessionId = "Jov-sid-e2e-7f3a9c41d2";
    const std::string secretKey = "Dovi-secret-e2e-42b8d1c6e9";
    // This is a complete, valid answer; each row below damages or surrounds it so that it no
    // longer parses as a whole.
    const std::string record = R"({"result":"ok","jov_sid":")" + sessionId +
                               R"(","userid":"10001","accessid":)" + R"("AK-e2e-0042","secretkey":")" +
                               secretKey + R"(","loginmode":"password"})";
    // The first cut keeps 6 characters of the last name and so ends in "login, after the full
    // secret. The second keeps 12 characters of the secret, Dovi-secret-, and has no closing
    // quote, so masking must also work on an unfinished value.
    const struct {
        const char* name;
        std::string body;
        const char* readable;  // what of the answer the host still reads
    } rows[] = {
        {"cut short after the secret", record.substr(0, record.find("\"loginmode\"") + 6),
         R"("userid":"10001")"},
        {"cut short inside the secret", record.substr(0, record.find(secretKey) + 12), R"("userid":"10001")"},
        {"followed by junk", record + "\n<!-- served by gateway TQ7 -->", "served by gateway TQ7"},
        {"inside an HTML page", "<html><body><pre>" + record + "</pre></body></html>", "<html><body><pre>"},
        // A gateway's page of megabytes: the host is handed its head, which costs little to mask.
        {"at the head of a long page", "<pre>" + record + std::string(4 * 1024 * 1024, '.'), "<pre>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One fault is queued for each row and used up by the sign-in that follows, so rows do not
        // affect each other.
        service_->queueFault("POST", "/api/signin", StandInFault::answerWith(200, row.body));
        const auto outcome = signin(kPassword);
        ASSERT_EQ(outcome->calls, 1);
        // The HTTP status is what the host gets as the code: the exchange itself succeeded and
        // only the body was unusable.
        EXPECT_EQ(outcome->code, 200) << outcome->message;
        EXPECT_EQ(outcome->sessionId, "");
        EXPECT_EQ(outcome->message.find(sessionId), std::string::npos) << outcome->message;
        // Searching for the first 12 characters covers the row where the secret is cut to that
        // length, and catches a partly masked secret in the others.
        EXPECT_EQ(outcome->message.find(secretKey.substr(0, 12)), std::string::npos) << outcome->message;
        EXPECT_NE(outcome->message.find(row.readable), std::string::npos) << outcome->message;
        // The name must survive with a value that now begins with #. The real id begins with J, so
        // an unmasked answer fails here, and so does one dropped entirely.
        EXPECT_NE(outcome->message.find("\"jov_sid\":\"#"), std::string::npos) << outcome->message;
        // The longest row is over 4 MiB; the limit of 81,920 bytes leaves 16 KiB beyond the 64 KiB
        // for the text around the answer.
        EXPECT_LT(outcome->message.size(), 80u * 1024) << "more than the log's 64 KiB of the answer";
    }
}

TEST_F(SigninEndToEnd, CallbackReleasedBeforeTheAnswerHearsNothing) {
    // The answer is held until the callback is gone, however long the test takes to let it go.
    service_->queueFault("POST", "/api/signin", StandInFault::stallFor(std::chrono::minutes(5)));
    auto released = std::make_shared<Outcome>();
    {
        // This is the test's only reference to the callback, and it ends with the block while the
        // answer is still held.
        auto callback = std::make_shared<SessionCallback>(released);
        account_->getLoginApi()->signin(kAccount, kPassword, callback);
        // The sign-in itself, not a usage event a test before sent late: only a stall under way ends.
        ASSERT_TRUE(waitFor([] {
            const std::vector<RecordedRequest> requests = service_->requests();
            return std::any_of(requests.begin(), requests.end(),
                               [](const RecordedRequest& r) { return r.path() == "/api/signin"; });
        }));
    }
    service_->endStalls();
    // The one general thread runs this sign-in only after the first has ended.
    const auto later = signin(kPassword);
    EXPECT_EQ(later->code, -1) << later->message;
    // Since the later sign-in has finished, the first has too, so 0 is final here and not just a
    // call that has yet to come.
    EXPECT_EQ(released->calls, 0);
    EXPECT_EQ(accounts_->acceptedSignins(), accepted_ + 2) << "the first request still ran to its end";
}

// A gateway's error page is retried while the network is alive. The best address is tried twice;
// when it fails both times, the sign-in goes on to another address of the account host and succeeds.
TEST_F(SigninEndToEnd, GatewayErrorPagesMoveTheSigninToAnotherAddress) {
    for (int i = 0; i < 2; ++i) {
        service_->queueFault("POST", "/api/signin",
                             StandInFault::answerWith(pellora::test::canned::htmlPage(502)));
    }
    const auto first = signin(kPassword);
    // The retries stay inside the kit: the host hears one result for three requests.
    ASSERT_EQ(first->calls, 1);
    EXPECT_EQ(first->code, -1) << first->message;
    EXPECT_EQ(first->userId, kUserId);

    std::vector<RecordedRequest> attempts = service_->requests();
    // Usage events share the service and would upset the count and the positions, so only sign-in
    // requests are kept, in the order received.
    attempts.erase(std::remove_if(attempts.begin(), attempts.end(),
                                  [](const RecordedRequest& r) { return r.path() != "/api/signin"; }),
                   attempts.end());
    ASSERT_EQ(attempts.size(), 3u);
    EXPECT_EQ(attempts[0].localAddress, attempts[1].localAddress) << "the best address is tried twice";
    EXPECT_NE(attempts[2].localAddress, attempts[0].localAddress) << "then another address answers";
    EXPECT_EQ(accounts_->acceptedSignins(), accepted_ + 1);
}

TEST_F(SigninEndToEnd, SigninOutcomesAreReportedAsUsageEvents) {
    signin(kPassword);
    signin("wrong horse");
    // The first three values are the device, the last field and the version given to setIdentity
    // at the start; the event name follows as p3.
    const std::string identity = "p0=device-e2e&p1=pellora-test&p2=11.2.0&p3=";
    const std::string tail = "&action=pellora&dm=/jov/client/drive";
    // Fields: elapsed milliseconds; for a failure also the error class, code and detail.
    const auto isSuccess = [&](const std::string& event) {
        // rfind with position 0 can match only at the start, so this is a prefix test. The text is
        // matched in two parts because the elapsed time after p4= varies. pnum counts the fields:
        // p0 to p4 make 5.
        return event.rfind(identity + "public_pellora_login_success&p4=", 0) == 0 &&
               event.find("&pnum=5" + tail) != std::string::npos;
    };
    const auto isFailure = [&](const std::string& event) {
        // A failure adds p5 to p7, so pnum is 8. The detail is compared unescaped, with its
        // spaces, as the packed text carries it.
        return event.rfind(identity + "public_pellora_login_fail&p4=", 0) == 0 &&
               event.find("&p5=WrongPassword&p6=403&p7=account or password is wrong&pnum=8" + tail) !=
                   std::string::npos;
    };
    // Both events are looked for in any order, and again on each poll, because they are sent
    // separately from the sign-in results.
    const auto both = [&] {
        const std::vector<std::string> events = usageEvents();
        return std::any_of(events.begin(), events.end(), isSuccess) &&
               std::any_of(events.begin(), events.end(), isFailure);
    };
    EXPECT_TRUE(waitFor(both)) << ::testing::PrintToString(usageEvents());
    for (const RecordedRequest& request : service_->requests()) {
        if (request.path() == kUsagePath) {
            EXPECT_EQ(request.queryValue("v"), "D1S1E1");
            EXPECT_FALSE(request.hasHeader("Authorization"));
        }
    }
}

TEST_F(SigninEndToEnd, ModuleCreatesIndependentFacades) {
    std::unique_ptr<pellora::INimbAccount> first = module_->createAccount();
    std::unique_ptr<pellora::INimbAccount> second = module_->createAccount();
    ASSERT_NE(first->getLoginApi(), nullptr);
    EXPECT_NE(first->getLoginApi(), second->getLoginApi());
    // Destroyed before the second facade is used, so anything the two wrongly shared would be gone
    // by the time of the sign-in below.
    first.reset();
    // The other facade keeps working.
    auto outcome = std::make_shared<Outcome>();
    auto callback = std::make_shared<SessionCallback>(outcome);
    second->getLoginApi()->signin(kAccount, kPassword, callback);
    ASSERT_TRUE(outcome->wait());
    EXPECT_EQ(outcome->userId, kUserId);

    std::unique_ptr<pellora::INimbNotice> notice = module_->createNotice();
    ASSERT_NE(notice->getNoticeApi(), nullptr);
    // Repeated calls must return the same client, so a host may ask again instead of keeping the
    // pointer.
    EXPECT_EQ(notice->getNoticeApi(), notice->getNoticeApi());
}

// The account facade of the loaded library hands out all five clients, and each new one reaches the
// service through the library's own code.
TEST_F(SigninEndToEnd, AccountFacadeHandsOutAllFiveApisAndEachReachesTheService) {
    ASSERT_NE(account_->getLoginApi(), nullptr);
    pellora::IAccountQueryApi* query = account_->getQueryApi();
    pellora::IAccountThirdApi* third = account_->getThirdApi();
    pellora::IAccountUpdateApi* update = account_->getUpdateApi();
    pellora::IAccountOAuthApi* oauth = account_->getOAuthApi();
    ASSERT_TRUE(query != nullptr && third != nullptr && update != nullptr && oauth != nullptr);
    EXPECT_EQ(query, account_->getQueryApi());
    EXPECT_EQ(oauth, account_->getOAuthApi());

    // Supplies the session id that the nickname change needs, and covers the login client, the
    // fifth of the five.
    const auto session = signin(kPassword);
    ASSERT_EQ(session->code, -1) << session->message;
    auto info = pellora::test::awaited<pellora::UserInfo>();
    query->getUserInfo(kUserId, true, info);
    EXPECT_EQ(info->value().userid, kUserId);
    auto page = pellora::test::awaited<std::string>();
    third->getOAuthUrl("qq", nullptr, nullptr, nullptr, nullptr, page);
    // Only the start of the address is compared; what follows the question mark is left open.
    EXPECT_EQ(page->value().rfind("https://signin.example.test/qq?", 0), 0u);
    auto renamed = pellora::test::awaitedVoid();
    update->updateNickname(session->sessionId, "Ann", renamed);
    EXPECT_EQ(renamed->failure(), "");
    // The application is registered before a code is issued for it, and the token request then
    // uses the same id and key.
    accounts_->users().addOAuthApp("app-e2e", "app-e2e-key");
    auto token = pellora::test::awaited<pellora::OAuthToken>();
    oauth->getOAuthToken("app-e2e", "app-e2e-key", accounts_->users().issueOAuthCode("app-e2e", kUserId),
                         token);
    EXPECT_FALSE(token->value().access_token.empty());

    int reached = 0;
    for (const RecordedRequest& request : service_->requests()) {
        const std::string path = request.path();
        // The std::string is needed because two character arrays cannot be added; the first path
        // becomes /api/user/10001.
        if (path == std::string("/api/user/") + kUserId || path == "/api/v3/oauth/url" ||
            path == "/api/v3/mine" || path == "/oauthapi/token") {
            EXPECT_EQ(request.checkFailure, "") << path;
            ++reached;
        }
    }
    // One request for each of the four other clients. A missing call and a repeated one both fail
    // this, and the sign-in is not counted.
    EXPECT_EQ(reached, 4);
}

}  // namespace
