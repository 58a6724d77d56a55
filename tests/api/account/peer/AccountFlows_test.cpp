// The query, provider, update and OAuth clients against the account service's stand-in, which
// checks the application's signature and the session proof in the form each route takes it, and
// keeps what the clients change so that the next read shows it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "api/AccountLoginApi.h"
#include "api/AccountOAuthApi.h"
#include "api/AccountQueryApi.h"
#include "api/AccountThirdApi.h"
#include "api/AccountUpdateApi.h"
#include "core/config/NimbConfig.h"
#include "core/logging/DefaultDumpHandlerImpl.h"
#include "core/logging/ReqResDumper.h"
#include "support/AccountStandIn.h"
#include "support/AccountUserStandIn.h"
#include "support/AwaitedAnswer.h"
#include "support/FixedServers.h"
#include "support/LogCapture.h"
#include "support/StandInCipher.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

using test::awaited;
using test::awaitedVoid;
using test::FixedAccountServer;

constexpr char kAccount[] = "ann@pellora.test";
// Holds a space and the signs +, / and =, which encoders often treat specially, so that a sign-in
// succeeds only when the password arrives exactly as written.
constexpr char kPassword[] = "pa ss+word/=";
constexpr char kUserId[] = "10001";
// The phone Ann starts with; binding another one has to release it.
constexpr char kPhone[] = "13800000000";

// Gives each test its own service with one account, Ann, and one client of each kind. The clients
// take the service's address from the context that the constructor installs in NimbConfig, so no
// client is told the URL directly.
class AccountFlowsTest : public ::testing::Test {
protected:
    AccountFlowsTest() {
        accounts_->addAccount({kAccount, kPassword, kUserId, "Ann", kPhone});
        NimbConfig::instance().setAccountContext(context_);
    }
    ~AccountFlowsTest() override {
        // NimbConfig is process-wide, so the context is cleared here; otherwise the next test
        // could still be led to this test's server.
        NimbConfig::instance().setAccountContext(std::weak_ptr<INimbAccountContext>());
        // Ends the service ahead of the other members. Left to the reverse order of declaration it
        // would go last and outlive accounts_, which was built on it. The destructor of accounts_
        // must therefore not touch the service.
        service_.reset();
    }

    Session signin() {
        auto session = awaited<Session>();
        login_.signin(kAccount, kPassword, session);
        return session->value();
    }

    test::AccountUserStandIn& users() { return accounts_->users(); }

    // Has to stay the first member: accounts_ takes a reference to the service and context_ takes
    // its URL, and members are initialised in the order they are declared.
    std::unique_ptr<test::StandInService> service_ = std::make_unique<test::StandInService>();
    test::TestDeployment deployment_{{{"tls/ca_bundle", test::TestCa::instance().caFile()}}};
    std::unique_ptr<test::AccountStandIn> accounts_ = std::make_unique<test::AccountStandIn>(
        *service_, test::TestDeployment::defaults()["account/access_id"],
        test::TestDeployment::defaults()["account/secret_key"]);
    std::shared_ptr<FixedAccountServer> context_ = std::make_shared<FixedAccountServer>(service_->url());
    AccountLoginApi login_;
    AccountQueryApi query_;
    AccountThirdApi third_;
    AccountUpdateApi update_;
    AccountOAuthApi oauth_;
};

TEST_F(AccountFlowsTest, ProfileChangesAreReadBackThroughEachSessionProof) {
    const std::string sid = signin().getJovSid();
    // The clients take callbacks as weak pointers, so these variables keep each callback alive
    // until its answer is read. A temporary would be gone as soon as the call returned.
    auto nickname = awaitedVoid();
    update_.updateNickname(sid, "Ann B", nickname);
    auto contact = awaitedVoid();
    update_.updateContact(sid, "13900000000", "100000", "Bo", "1 Jov Road", contact);
    auto job = awaitedVoid();
    update_.updateJob(sid, "editor", "writer", "chess,tea", job);
    auto birth = awaitedVoid();
    update_.updateBirthTime(sid, -1, birth);
    auto sex = awaitedVoid();
    update_.updateSex(sid, "female", sex);
    // Checked before the profile is read, so that a refused write shows up as such and not as an
    // old value further down. failure() is "" on success, otherwise the HTTP status, a space and
    // the error code.
    for (const auto& done : {nickname, contact, job, birth, sex}) {
        EXPECT_EQ(done->failure(), "");
    }

    auto mine = awaited<UserProfile>();
    query_.getMyProfile(sid, mine);  // JOV-Sid header
    const UserProfile profile = mine->value();
    EXPECT_EQ(profile.userid, kUserId);
    EXPECT_EQ(profile.nickname, "Ann B");
    EXPECT_EQ(profile.contact_name, "Bo");
    EXPECT_EQ(profile.contact_phone, "13900000000");
    EXPECT_EQ(profile.postal, "100000");
    EXPECT_EQ(profile.job_title, "editor");
    // Sent as the single text "chess,tea" and read back as a list, split at the comma.
    EXPECT_EQ(profile.hobbies, (std::vector<std::string>{"chess", "tea"}));
    // A negative time is stored and returned as an ordinary number, sign included; -1 does not
    // mean that nothing is set.
    EXPECT_EQ(profile.birth_time, -1);
    EXPECT_EQ(profile.sex, "female");

    auto detail = awaited<UserProfile>();
    query_.getSessionDetail(sid, detail);  // enciphered in the path
    EXPECT_EQ(detail->value().nickname, "Ann B");
    auto checked = awaited<UserInfo>();
    query_.checkAuth(sid, true, checked);  // cookie
    const UserInfo viaCookie = checked->value();
    EXPECT_EQ(viaCookie.userid, kUserId);
    EXPECT_EQ(viaCookie.comes_from, "pellora");
    auto info = awaited<UserInfo>();
    query_.getUserInfo(kUserId, false, info);
    EXPECT_EQ(info->value().nickname, "Ann B");
    // The flag was false in this call, so comes_from stays empty, although the same user read with
    // true above gave "pellora".
    EXPECT_EQ(info->value().comes_from, "");

    // An unknown session has to be refused, once on a write and once on the cookie read. Without
    // that, the successes above would not show that the clients send a valid proof at all.
    auto forged = awaitedVoid();
    update_.updateNickname("no-such-session", "Mallory", forged);
    EXPECT_EQ(forged->failure(), "401 InvalidSession");
    auto forgedCookie = awaited<UserInfo>();
    query_.checkAuth("no-such-session", false, forgedCookie);
    EXPECT_EQ(forgedCookie->failure(), "401 InvalidSession");
}

TEST_F(AccountFlowsTest, PhoneAndEmailAreBoundWithTheirProofs) {
    const std::string sid = signin().getJovSid();
    const std::string phone = "13700000000";
    auto sms = awaitedVoid();
    update_.sendBindPhoneSms(sid, "bind", phone, sms);
    EXPECT_EQ(sms->failure(), "");
    // Each refused try has one wrong proof: first a wrong code with no password, then the right
    // code with a wrong password. The two error codes differ, so the test sees which proof was
    // judged.
    auto wrongCode = awaitedVoid();
    update_.bindPhone(sid, "bind", phone, "000000", nullptr, wrongCode);
    EXPECT_EQ(wrongCode->failure(), "403 WrongSmsCode");
    auto wrongPassword = awaitedVoid();
    update_.bindPhone(sid, "bind", phone, test::AccountUserStandIn::kBindSmsCode, "not it", wrongPassword);
    EXPECT_EQ(wrongPassword->failure(), "403 WrongPassword");
    auto bound = awaitedVoid();
    update_.bindPhone(sid, "bind", phone, test::AccountUserStandIn::kBindSmsCode, kPassword, bound);
    EXPECT_EQ(bound->failure(), "");
    auto email = awaitedVoid();
    // Null means that no password is given; "" would be sent as a password that is empty.
    update_.bindEmail(sid, "ann@example.test", nullptr, email);
    EXPECT_EQ(email->failure(), "");

    // The new values are read back by several routes, three by user id and one by session, which
    // all have to agree. The checkBind calls then go the other way, from a phone or e-mail to the
    // user.
    auto boundPhone = awaited<std::string>();
    query_.getBindPhone(kUserId, boundPhone);
    EXPECT_EQ(boundPhone->value(), phone);
    auto boundEmail = awaited<std::string>();
    query_.getBindEmail(kUserId, boundEmail);
    EXPECT_EQ(boundEmail->value(), "ann@example.test");
    auto both = awaited<std::map<std::string, std::string>>();
    query_.getBindPhoneEmail(kUserId, both);
    EXPECT_EQ(both->value(),
              (std::map<std::string, std::string>{{"email", "ann@example.test"}, {"phone", phone}}));
    auto status = awaited<AccountBindStatus>();
    query_.getBindStatus(sid, status);
    EXPECT_EQ(status->value().phone, phone);
    EXPECT_TRUE(status->value().email_checked);

    auto byPhone = awaited<GetByPhoneEmail>();
    query_.checkBind("phone", phone, byPhone);
    EXPECT_EQ(byPhone->value().userid, kUserId);
    auto byEmail = awaited<GetByPhoneEmail>();
    query_.checkBind("email", "ann@example.test", byEmail);
    EXPECT_EQ(byEmail->value().userid, kUserId);
    // The first phone no longer leads to any user, which shows that the new phone replaced it and
    // was not added beside it.
    auto old = awaited<GetByPhoneEmail>();
    query_.checkBind("phone", kPhone, old);
    EXPECT_EQ(old->failure(), "404 NotBound");
}

TEST_F(AccountFlowsTest, SessionsNamedEncipheredInThePath) {
    const Session session = signin();
    auto same = awaited<Session>();
    query_.getSession(session.getJovSid(), same);
    // Reading a session by its id must give the same session with the same key pair. The fork
    // below differs: it has an id of its own but belongs to the same user.
    EXPECT_EQ(same->value().getKeyPair().getSecretKey(), session.getKeyPair().getSecretKey());

    auto forked = awaited<Session>();
    query_.forkSession(session.getJovSid(), forked);
    const Session fork = forked->value();
    EXPECT_NE(fork.getJovSid(), session.getJovSid());
    EXPECT_EQ(fork.getUserId(), kUserId);
    auto vips = awaited<AccountVips>();
    query_.getMyVips(fork.getJovSid(), vips);
    // ASSERT rather than EXPECT, because the next line would read past the end of an empty list.
    ASSERT_EQ(vips->value().vips.size(), 1u);
    EXPECT_EQ(vips->value().vips[0].name, "pellora gold");

    auto redirect = awaited<std::string>();
    query_.getSessionRedirectUrl(session.getJovSid(), "https://dovi.example.test/open?id=1", redirect);
    // With start 0, rfind can match at index 0 alone, so this is a prefix test; the value after
    // sso= is left open. The target already has a query, ?id=1, so sso is joined with & and not
    // with another ?.
    EXPECT_EQ(redirect->value().rfind("https://dovi.example.test/open?id=1&sso=", 0), 0u);
    // The service has no page to send a redirect without cb to: that is a failure, not "".
    auto nowhere = awaited<std::string>();
    query_.getSessionRedirectUrl(session.getJovSid(), "", nowhere);
    // The HTTP status is 200 and no error code follows, hence the text that ends in a space.
    EXPECT_EQ(nowhere->failure(), "200 ");

    auto deleted = awaitedVoid();
    // Deleting comes last because every step above needs this session. The id that was readable at
    // the start then gives 401.
    login_.deleteSession(session.getJovSid(), deleted);
    EXPECT_EQ(deleted->failure(), "");
    auto gone = awaited<Session>();
    query_.getSession(session.getJovSid(), gone);
    EXPECT_EQ(gone->failure(), "401 InvalidSession");
}

TEST_F(AccountFlowsTest, OtherProvidersExchangeSignInAndBind) {
    const std::string token = users().issueExchangeToken(kUserId);
    auto exchanged = awaited<Session>();
    third_.exchangeSession(token, exchanged);
    const Session session = exchanged->value();
    EXPECT_EQ(session.getUserId(), kUserId);
    auto reused = awaited<Session>();
    third_.exchangeSession(token, reused);
    EXPECT_EQ(reused->failure(), "403 InvalidToken") << "the token is used up";

    auto page = awaited<std::string>();
    third_.getOAuthUrl("qq", "bind", "https://dovi.example.test/", nullptr, "pc", page);
    // The page's address repeats the query the service received, which lets the test check what
    // was sent: the null ssid is left out, and the colon, slashes and dots of cb are escaped.
    EXPECT_EQ(page->value(),
              "https://signin.example.test/qq?keeponline=1&lt=applogin&utype=qq&action=bind"
              "&cb=https%3a%2f%2fdovi%2eexample%2etest%2f&from=pc");
    auto noPage = awaited<std::string>();
    third_.getOAuthUrl("", nullptr, nullptr, nullptr, nullptr, noPage);
    EXPECT_EQ(noPage->failure(), "200 ");

    auto mobile = awaited<Session>();
    third_.oauthMobileLogin("", "wechat", kUserId, "access-1", "mac-1", false, mobile);
    EXPECT_EQ(mobile->value().getUserId(), kUserId);
    auto stranger = awaited<Session>();
    // The true is skip_register: an id without an account is refused instead of being registered.
    // The call before passes false but names an existing user, so that user is what it gets.
    third_.oauthMobileLogin("", "wechat", "20002", "access-1", "", true, stranger);
    EXPECT_EQ(stranger->failure(), "403 UserNotFound");

    // The same nickname call is made before and after oauthBind. It fails with NotBound first and
    // succeeds later, so the binding is what makes the difference. The name read back at the end
    // is "qq-42", the id given to both calls.
    auto unnamed = awaitedVoid();
    third_.oauthNickname(session.getJovSid(), "qq", "access-1", "qq-42", nullptr, "app-1", unnamed);
    EXPECT_EQ(unnamed->failure(), "403 NotBound");
    auto bound = awaited<std::string>();
    third_.oauthBind(session.getJovSid(), "qq", "qq-42", "access-1", "mac-1", bound);
    EXPECT_EQ(bound->value(), "ok");
    auto named = awaitedVoid();
    third_.oauthNickname(session.getJovSid(), "qq", "access-1", "qq-42", nullptr, "app-1", named);
    EXPECT_EQ(named->failure(), "");
    auto status = awaited<AccountBindStatus>();
    query_.getBindStatus(session.getJovSid(), status);
    EXPECT_EQ(status->value().qq_nickname, "qq-42");
}

TEST_F(AccountFlowsTest, OAuthTokensAndRegistration) {
    users().addOAuthApp("app-1", "app-key-1");
    auto token = awaited<OAuthToken>();
    const std::string code = users().issueOAuthCode("app-1", kUserId);
    oauth_.getOAuthToken("app-1", "app-key-1", code, token);
    const OAuthToken granted = token->value();
    EXPECT_FALSE(granted.access_token.empty());
    EXPECT_EQ(granted.expires_in, 7200);
    auto again = awaited<OAuthToken>();
    oauth_.getOAuthToken("app-1", "app-key-1", code, again);
    EXPECT_EQ(again->failure(), "403 InvalidCode");
    auto wrongKey = awaited<OAuthToken>();
    // Takes a fresh code, so that the wrong application key is the only ground for refusal; the
    // code used above would be turned down whatever the key.
    oauth_.getOAuthToken("app-1", "app-key-2", users().issueOAuthCode("app-1", kUserId), wrongKey);
    EXPECT_EQ(wrongKey->failure(), "401 InvalidApp");

    auto refreshed = awaited<OAuthToken>();
    oauth_.refreshOAuthToken("app-1", "app-key-1", granted.refresh_token, refreshed);
    // A refresh replaces the refresh token and ends the old one, as the next call shows, so a
    // caller has to store the new token each time.
    EXPECT_NE(refreshed->value().refresh_token, granted.refresh_token);
    auto stale = awaited<OAuthToken>();
    oauth_.refreshOAuthToken("app-1", "app-key-1", granted.refresh_token, stale);
    EXPECT_EQ(stale->failure(), "403 InvalidToken");

    const std::string ticket = users().addUnregistered({"New Jov", "https://pic.example.test/n", "wechat"});
    auto info = awaited<UnRegisterInfo>();
    query_.getUnRegisterInfo(ticket, info);  // carries the origin
    EXPECT_EQ(info->value().nickname, "New Jov");
    EXPECT_EQ(info->value().auth_type, "wechat");
    auto registered = awaited<Session>();
    // Reading the info above left the ticket usable. Registering uses it up, so the second try
    // with the same ticket fails.
    oauth_.oauthRegister(ticket, registered);
    const Session session = registered->value();
    auto profile = awaited<UserProfile>();
    query_.getMyProfile(session.getJovSid(), profile);
    EXPECT_EQ(profile->value().nickname, "New Jov");
    auto twice = awaited<Session>();
    oauth_.oauthRegister(ticket, twice);
    EXPECT_EQ(twice->failure(), "403 InvalidTicket");
}

TEST_F(AccountFlowsTest, AvatarAndTheUsersOtherRecords) {
    auto upToken = awaited<std::string>();
    query_.getAvatarUpToken(kUserId, upToken);
    const std::string received = upToken->value();
    EXPECT_EQ(received, users().avatarUpToken(kUserId));
    auto s3 = awaited<S3AuthInfo>();
    query_.getAvatarS3AuthInfo(kUserId, s3);
    const S3AuthInfo credentials = s3->value();
    EXPECT_EQ(credentials.bucket, "pellora-avatars");
    auto pic = awaited<std::string>();
    // The key comes from the credentials just fetched, which ties the record to the place a
    // picture would be stored under. No picture is sent in this test: it follows the record alone,
    // from the returned address to pic in the user's info.
    update_.updateAvatar(kUserId, credentials.key, 128, 128, 0, 0, pic);
    EXPECT_EQ(pic->value(), "https://pic.example.test/avatar/10001");
    auto info = awaited<UserInfo>();
    query_.getUserInfo(kUserId, true, info);
    EXPECT_EQ(info->value().pic, "https://pic.example.test/avatar/10001");

    users().addCompany(4242, "Jov Works");
    auto company = awaited<std::string>();
    query_.getCompanyName(4242, company);
    EXPECT_EQ(company->value(), "Jov Works");
    auto vip = awaited<VipInfo>();
    query_.getVipInfo(kUserId, vip);
    EXPECT_EQ(vip->value().level, 3);
    auto space = awaited<SpaceInfo>();
    query_.getSpaceInfo(kUserId, space);
    EXPECT_EQ(space->value().total, 1073741824LL);
    auto identity = awaited<IdentifyStatus>();
    query_.getIdentifyStatus(kUserId, identity);
    EXPECT_TRUE(identity->value().need_verify);

    auto verified = awaited<AccountVerify>();
    // This test opens no session; verifying the password yields the ssid that getAuthedUsers takes
    // to list the accounts open to it.
    login_.verifyAccount(nullptr, kAccount, kPassword, "1", "pc", verified);
    auto authed = awaited<AuthedUsers>();
    query_.getAuthedUsers(verified->value().ssid, authed);
    const AuthedUsers users = authed->value();
    // The field is a text, so it is compared with "false" and not with a boolean.
    EXPECT_EQ(users.need_register, "false");
    ASSERT_EQ(users.login_users.size(), 1u);
    EXPECT_EQ(users.login_users[0].account, kAccount);
}

TEST_F(AccountFlowsTest, RequestsSignedUnderAnotherSecretAreRefused) {
    NimbConfig::instance().setAccessKey(test::TestDeployment::defaults()["account/access_id"],
                                        "another secret");
    auto info = awaited<UserInfo>();
    query_.getUserInfo(kUserId, false, info);
    auto token = awaited<OAuthToken>();
    // No application is registered in this test, yet the expected answer is SignatureMismatch and
    // not InvalidApp: the signature is judged before the application or the code is looked at.
    oauth_.getOAuthToken("app-1", "k", "c", token);
    // The access key sits in the process-wide NimbConfig, so the right pair is put back before the
    // answers are checked and before another test can sign with the wrong one.
    NimbConfig::instance().setAccessKey(test::TestDeployment::defaults()["account/access_id"],
                                        test::TestDeployment::defaults()["account/secret_key"]);
    EXPECT_EQ(info->failure(), "401 SignatureMismatch");
    EXPECT_EQ(token->failure(), "401 SignatureMismatch");
}

// The secrets these clients put into URLs never reach the request dump in the clear.
TEST_F(AccountFlowsTest, TheDumpShowsNoExchangeTokenNorOAuthSecrets) {
    users().addOAuthApp("app-1", "SECRET-app-key");
    installDefaultDumpHandler();
    NimbConfig::instance().setLogLevel(0);
    test::LogCapture log;
    const std::string exchangeToken = users().issueExchangeToken(kUserId);
    auto exchanged = awaited<Session>();
    third_.exchangeSession(exchangeToken, exchanged);
    const Session session = exchanged->value();
    const std::string code = users().issueOAuthCode("app-1", kUserId);
    auto token = awaited<OAuthToken>();
    oauth_.getOAuthToken("app-1", "SECRET-app-key", code, token);
    const OAuthToken granted = token->value();
    auto refused = awaited<OAuthToken>();
    oauth_.getOAuthToken("app-1", "SECRET-app-key", code, refused);  // fails: dumped whole
    EXPECT_EQ(refused->failure(), "403 InvalidCode");
    auto refreshed = awaited<OAuthToken>();
    oauth_.refreshOAuthToken("app-1", "SECRET-app-key", granted.refresh_token, refreshed);
    EXPECT_EQ(refreshed->failure(), "");
    auto redirect = awaited<std::string>();
    // Without a target this call fails too, which puts a failed request that names the session
    // into the dump.
    query_.getSessionRedirectUrl(session.getJovSid(), "", redirect);
    EXPECT_EQ(redirect->failure(), "200 ");
    // The log has to be complete before it is searched: text that has not arrived yet would let
    // the searches for secrets pass without proving anything.
    ASSERT_TRUE(log.sync());
    NimbConfig::instance().setLogLevel(1);
    setDumpHandler(nullptr);

    std::string text;
    for (const std::string& block : log.blocks()) {
        text += block;
    }
    const std::string secret = test::TestDeployment::defaults()["account/secret_key"];
    // The session id is looked for both in plain form and as it is enciphered in paths. That
    // search means something only because enciphering the same id under the same secret gives the
    // same text again.
    for (const std::string& hidden :
         {exchangeToken, code, std::string("SECRET-app-key"), granted.refresh_token, granted.access_token,
          session.getJovSid(), session.getKeyPair().getSecretKey(),
          test::StandInCipher::encipher(session.getJovSid(), secret)}) {
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << " is in the log:\n" << text;
    }
    // An empty log would pass the loop above, so the two requests must also be found in it. In the
    // exchange address every character of the token is replaced by one #, so the mask is as long
    // as the token.
    const std::string url = "url:" + service_->url();
    EXPECT_NE(text.find(url + "/api/session/exchange/" + std::string(exchangeToken.size(), '#')),
              std::string::npos)
        << text;
    // 14 is the length of SECRET-app-key: 6 + 1 + 3 + 1 + 3. The application key and the code are
    // masked, while the grant type and the application id stay readable.
    EXPECT_NE(text.find(url + "/oauthapi/token?grant_type=authorization_code&appid=app-1&appkey=" +
                        std::string(14, '#') + "&code=" + std::string(code.size(), '#')),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace pellora
