// The login and notice clients against the stand-ins of their services, which check what the real
// services check: the application's signature, the enciphered password, and the session proof in
// each of its forms.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "api/AccountLoginApi.h"
#include "api/NimbNoticeApi.h"
#include "core/config/NimbConfig.h"
#include "core/logging/DefaultDumpHandlerImpl.h"
#include "core/logging/ReqResDumper.h"
#include "support/AccountStandIn.h"
#include "support/AwaitedAnswer.h"
#include "support/FixedServers.h"
#include "support/LogCapture.h"
#include "support/NoticeStandIn.h"
#include "support/StandInCipher.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

using namespace std::chrono_literals;

// Passed as the callback of a client call, then read through value() for the result or failure()
// for the error text, where an empty string means success.
template <typename T>
using Answer = test::AwaitedAnswer<T>;
using VoidAnswer = test::AwaitedVoid;

template <typename T>
std::shared_ptr<Answer<T>> answer() {
    return test::awaited<T>();
}

constexpr char kAccount[] = "ann@pellora.test";
// The space, '+', '/' and '=' are characters that URL or form encoding changes, so a slip in
// escaping would turn this into a different password.
constexpr char kPassword[] = "pa ss+word/=";

class LoginFlowsTest : public ::testing::Test {
protected:
    LoginFlowsTest() {
        // The tests look for these values again: "10001" as the user id and "13800000000" as the
        // phone.
        accounts_->addAccount({kAccount, kPassword, "10001", "Ann", "13800000000"});
        NimbConfig::instance().setAccountContext(context_);
    }
    ~LoginFlowsTest() override {
        // The config singleton outlives the fixture, so this test's context is replaced by an
        // empty pointer.
        NimbConfig::instance().setAccountContext(std::weak_ptr<INimbAccountContext>());
        // Reset by hand because members are destroyed in reverse order: otherwise accounts_ and
        // notices_, both built on *service_, would go before it.
        service_.reset();
    }

    Session signin() {
        auto session = answer<Session>();
        login_.signin(kAccount, kPassword, session);
        return session->value();
    }

    std::unique_ptr<test::StandInService> service_ = std::make_unique<test::StandInService>();
    test::TestDeployment deployment_{{{"tls/ca_bundle", test::TestCa::instance().caFile()},
                                      {"hosts/notice", "127.0.0.1:" + std::to_string(service_->port())}}};
    std::unique_ptr<test::AccountStandIn> accounts_ = std::make_unique<test::AccountStandIn>(
        *service_, test::TestDeployment::defaults()["account/access_id"],
        test::TestDeployment::defaults()["account/secret_key"]);
    // Built on accounts_ as well, so a session deleted through the login client is refused by
    // notice calls too.
    test::NoticeStandIn notices_{*service_, *accounts_};
    std::shared_ptr<test::FixedAccountServer> context_ =
        std::make_shared<test::FixedAccountServer>(service_->url());
    AccountLoginApi login_;
    NimbNoticeApi notice_;
};

// One session is proved by header, by cookie and by path in turn. The path form is the deletion,
// so it has to follow the other two, and the calls after it expect a refusal.
TEST_F(LoginFlowsTest, SessionProofsInEachFormUntilTheSessionIsDeleted) {
    const Session session = signin();
    ASSERT_FALSE(session.getJovSid().empty());
    EXPECT_EQ(session.getUserId(), "10001");

    auto status = answer<TwiceVerifyStatus>();
    login_.getTwiceVerifyStatus(session.getJovSid(), status);
    EXPECT_EQ(status->value().userid, "10001") << "JOV-Sid header";

    auto stored = std::make_shared<VoidAnswer>();
    notice_.setNoticeConfig(session, 3, "writer", "theme", "dark blue", stored);
    EXPECT_EQ(stored->failure(), "") << "jov_sid cookie";
    auto config = answer<NoticeConfig>();
    notice_.getNoticeConfig(session, 3, "writer", "theme", config);
    const NoticeConfig read = config->value();
    EXPECT_EQ(read.result, 0);
    // Comparing the whole map shows that no other key came back and that the space in the value
    // survived the round trip.
    EXPECT_EQ(read.values, (std::map<std::string, std::string>{{"theme", "dark blue"}}));

    auto deleted = std::make_shared<VoidAnswer>();
    login_.deleteSession(session.getJovSid(), deleted);
    EXPECT_EQ(deleted->failure(), "") << "enciphered in the path";
    EXPECT_EQ(accounts_->sessionCount(), 0u);

    auto afterwards = answer<WechatRemminde>();
    login_.getWechatRemminde(session.getJovSid(), afterwards);
    EXPECT_EQ(afterwards->failure(), "401 InvalidSession");
    auto noticeAfterwards = answer<NoticeConfig>();
    notice_.getNoticeConfig(session, 3, "writer", nullptr, noticeAfterwards);
    EXPECT_EQ(noticeAfterwards->failure(), "401 InvalidSession");
}

TEST_F(LoginFlowsTest, SigninFailsForAWrongPasswordAndAWrongKeyPair) {
    auto wrong = answer<Session>();
    // Only the final '=' of kPassword is missing. The signature still holds, so the answer is 403
    // for the password and not 401.
    login_.signin(kAccount, "pa ss+word/", wrong);
    EXPECT_EQ(wrong->failure(), "403 WrongPassword");

    // Enciphered and signed under another secret: neither the signature nor the password holds.
    NimbConfig::instance().setAccessKey(test::TestDeployment::defaults()["account/access_id"],
                                        "another secret");
    auto forged = answer<Session>();
    login_.signin(kAccount, kPassword, forged);
    EXPECT_EQ(forged->failure(), "401 SignatureMismatch");
    // The key pair lives in the shared config, so the default pair is put back after the forged
    // attempt.
    NimbConfig::instance().setAccessKey(test::TestDeployment::defaults()["account/access_id"],
                                        test::TestDeployment::defaults()["account/secret_key"]);
    EXPECT_EQ(accounts_->acceptedSignins(), 0);
}

// The ssid from verifyAccount is the ticket for every later step. appLogin turns it into a
// session, and bindAccount then needs both that session and the ticket.
TEST_F(LoginFlowsTest, TicketFlowFromVerificationToAppLogin) {
    auto verified = answer<AccountVerify>();
    login_.verifyAccount(nullptr, kAccount, kPassword, "1", "pc", verified);
    const std::string ticket = verified->value().ssid;
    ASSERT_FALSE(ticket.empty());

    auto users = answer<LoginUsersInfo>();
    login_.getAuthedUsers(ticket, users);
    const LoginUsersInfo listed = users->value();
    // Must stop the test on a wrong size, since the next line indexes element 0.
    ASSERT_EQ(listed.login_users.size(), 1u);
    EXPECT_EQ(listed.login_users[0].account, kAccount);

    auto selected = answer<AuthedUserInfo>();
    login_.selectUser(ticket, "10001", "sms", selected);
    EXPECT_EQ(selected->value().phone, "13800000000");

    auto app = answer<SessionExt>();
    login_.appLogin(ticket, app);
    const SessionExt ext = app->value();
    EXPECT_EQ(ext.session.getUserId(), "10001");
    Session live = ext.session;

    auto bound = std::make_shared<VoidAnswer>();
    login_.bindAccount(live.getJovSid(), ticket, "qq", nullptr, bound);
    EXPECT_EQ(bound->failure(), "");
    // Same ticket as the successful call above, so the refusal can only come from the unknown
    // session.
    auto notBound = std::make_shared<VoidAnswer>();
    login_.bindAccount("no-such-session", ticket, "qq", nullptr, notBound);
    EXPECT_EQ(notBound->failure(), "401 InvalidSession");
}

TEST_F(LoginFlowsTest, SmsCodeFlowCarriesTheOrigin) {
    auto sent = std::make_shared<VoidAnswer>();
    login_.sendSms("13800000000", "login", sent);
    EXPECT_EQ(sent->failure(), "");
    auto wrongCode = answer<AccountVerify>();
    login_.verifySms("", "13800000000", "000000", false, "pc", wrongCode);
    EXPECT_EQ(wrongCode->failure(), "403 WrongSmsCode");

    auto verified = answer<AccountVerify>();
    // The same number is verified after a refused code, so one wrong attempt does not block the
    // phone.
    login_.verifySms("", "13800000000", test::AccountStandIn::kSmsCode, true, "pc", verified);
    EXPECT_FALSE(verified->value().ssid.empty());
}

TEST_F(LoginFlowsTest, TheDumpShowsNeitherPasswordNorEncipheredSession) {
    installDefaultDumpHandler();
    NimbConfig::instance().setLogLevel(0);
    test::LogCapture log;
    const Session session = signin();
    auto refused = answer<Session>();
    login_.signin(kAccount, "not the password", refused);
    EXPECT_EQ(refused->failure(), "403 WrongPassword");
    auto deleted = std::make_shared<VoidAnswer>();
    login_.deleteSession(session.getJovSid(), deleted);
    EXPECT_EQ(deleted->failure(), "");
    ASSERT_TRUE(log.sync());
    // Level and handler are put back before the block checks, because an ASSERT there returns
    // early and would skip a reset placed at the end.
    NimbConfig::instance().setLogLevel(1);
    setDumpHandler(nullptr);

    const std::string secret = test::TestDeployment::defaults()["account/secret_key"];
    // A failed exchange is dumped with its bodies.
    const std::string refusedBlock = log.blockContaining("account or password is wrong");
    // An empty block would let the "not found" checks below pass without having looked at
    // anything.
    ASSERT_NE(refusedBlock, "");
    // Finding the account proves that the request body was dumped, which gives the missing
    // password field its meaning.
    EXPECT_NE(refusedBlock.find(kAccount), std::string::npos) << refusedBlock;
    EXPECT_EQ(refusedBlock.find("\"password\""), std::string::npos) << refusedBlock;
    EXPECT_EQ(refusedBlock.find(test::StandInCipher::encipher("not the password", secret)),
              std::string::npos);

    // Enciphered again under the deployment's secret to get the text that the request path
    // carried, both to search for it and to know its length.
    const std::string enciphered = test::StandInCipher::encipher(session.getJovSid(), secret);
    const std::string deleteBlock = log.blockContaining("/api/session/");
    ASSERT_NE(deleteBlock, "");
    EXPECT_EQ(deleteBlock.find(enciphered), std::string::npos) << deleteBlock;
    // The mask keeps the length, one '#' for each enciphered character: a 24-character segment
    // would appear as 24 of them. Host and path before it stay readable.
    EXPECT_NE(
        deleteBlock.find("url:" + service_->url() + "/api/session/" + std::string(enciphered.size(), '#')),
        std::string::npos)
        << deleteBlock;
}

}  // namespace
}  // namespace pellora
