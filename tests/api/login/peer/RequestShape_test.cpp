// Every login and notice method as the service receives it: one row per method with the verb, the
// exact target, the body, the headers that must and must not be there, whether the task goes over
// the host's address list, a canned answer and what the caller then receives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/AccountLoginApi.h"
#include "api/NimbNoticeApi.h"
#include "core/config/NimbConfig.h"
#include "support/FixedServers.h"
#include "support/RecordingApi.h"
#include "support/ShapeTable.h"
#include "support/StandInCipher.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

using test::Delivery;
using test::FixedAccountServer;
using test::RecordedRequest;
using test::StandInAnswer;
using test::StandInService;

// The describe overloads flatten each result type into one line that a row compares with its
// delivered column. Overloads for larger records call the ones for their parts, so this one for
// bool has to be declared first.
std::string describe(bool value) {
    return value ? "true" : "false";
}
// Missing text fields leave their labels standing: a session without a key pair reads keys=/ and
// one without a token ends in token=, as the appLogin row expects.
std::string describe(const Session& s) {
    return "sid=" + s.getJovSid() + " user=" + s.getUserId() + " keys=" + s.getKeyPair().getAccessId() + "/" +
           s.getKeyPair().getSecretKey() + " first=" + describe(s.isFirstLogin()) +
           " token=" + s.getLoginToken();
}
std::string describe(const LoginUsersInfo& info) {
    std::string text = "register=" + describe(info.need_register) + " users=";
    for (const LoginUserInfo& user : info.login_users) {
        text += user.userid + "/" + user.account + "/" + user.nickname + ";";
    }
    return text;
}
std::string describe(const AuthedUserInfo& info) {
    return "phone=" + info.phone + " checks=" + info.double_check_types +
           " available=" + describe(info.auth_type_avaliable);
}
std::string describe(const SessionExt& ext) {
    return "changepwd=" + describe(ext.changepwd) + " " + describe(ext.session);
}
std::string describe(const AccountVerify& verify) {
    return "ssid=" + verify.ssid;
}
std::string describe(const TwiceVerifyStatus& status) {
    return "user=" + status.userid + " twice=" + status.twice_verify_status +
           " qq=" + status.qq_verify_status + " wechat=" + status.wechat_verify_status;
}
std::string describe(const WechatRemminde& reminder) {
    return "open=" + reminder.open;
}
std::string describe(const NoticeConfig& config) {
    std::string text = "result=" + std::to_string(config.result);
    for (const auto& [key, value] : config.values) {
        text += " " + key + "=" + value;
    }
    return text;
}

// The describe overloads must stay above this template: the call in the lambda finds them by
// ordinary lookup at the point of definition, and for bool there is no argument-dependent lookup
// that could find a later one.
template <typename T>
std::shared_ptr<test::Recorder<T>> recorder(Delivery& delivery) {
    return std::make_shared<test::Recorder<T>>(delivery, [](const T& value) { return describe(value); });
}

const Session kSession("session-access-id", "session-secret", "sid-0042", "u-7");
constexpr char kApp[] = "{app}";           // the account server's address, filled in per run
constexpr char kSidPath[] = "{sid-path}";  // "sid-9" enciphered under the application secret

struct Apis {
    test::RecordingApi<AccountLoginApi> login;
    test::RecordingApi<NimbNoticeApi> notice;
};

// Rows are filled by position, so a new field needs a value in the same place in each row. The two
// neighbouring bools and the two neighbouring ints can be swapped without a compile error.
struct Shape {
    // Names the trace and also picks the client whose posts are checked: a name containing Notice
    // means the notice client.
    const char* name;
    // Calls the method; returns the callback, which the row keeps alive until the answer.
    std::function<std::shared_ptr<void>(Apis&, Delivery&)> call;
    const char* method;
    const char* target;
    // The body exactly as sent ("" for none); {pw} stands for the enciphered password.
    const char* body;
    // Headers with the value they must have ({app}: the account server's address).
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::string> absent;
    // Account requests carry the application key pair's signature; notice requests none.
    bool signedByApp;
    bool addressList;
    int collectFlags;
    int status;
    const char* answer;
    const char* delivered;
};

// The table is a function-local static, built on the first call and kept until the program ends,
// which the route handlers rely on because they capture a row by reference.
const std::vector<Shape>& shapes() {
    static const std::vector<Shape> rows = {
        {"serverOk",
         [](Apis& a, Delivery& d) {
             auto c = recorder<bool>(d);
             a.login.serverOk(c);
             return c;
         },
         "GET",
         "/api/server_ok",
         "",
         {},
         {"JOV-Sid", "origin", "cookie"},
         true,
         true,
         0,
         200,
         R"({"result":"ok"})",
         "true"},
        {"signin",
         [](Apis& a, Delivery& d) {
             // The numeric userid 7 arrives as the text 7, the string TRUE counts as a true
             // firstlogin, and the absent token stays empty.
             auto c = recorder<Session>(d);
             a.login.signin("ann@pellora.test", "pass word", c);
             return c;
         },
         "POST",
         "/api/signin",
         R"({"account":"ann@pellora.test","encrypt":true,"password":"{pw}"})",
         {},
         {"JOV-Sid", "origin"},
         true,
         true,
         9,
         200,
         R"({"jov_sid":"s1","userid":7,"accessid":"a1","secretkey":"k1","firstlogin":"TRUE"})",
         "sid=s1 user=7 keys=a1/k1 first=true token="},
        {"deleteSession",
         [](Apis& a, Delivery& d) {
             // The sid travels inside the path, enciphered, not in a JOV-Sid header. An empty body
             // with status 200 is enough for this void method to report success.
             auto c = test::voidRecorder(d);
             a.login.deleteSession("sid-9", c);
             return c;
         },
         "DELETE",
         kSidPath,
         "",
         {},
         {"JOV-Sid"},
         true,
         true,
         0,
         200,
         "",
         "done"},
        {"getAuthedUsers",
         [](Apis& a, Delivery& d) {
             // The ssid is escaped for the query with lower-case hex: the plus becomes %2b, the
             // space %20, the slash %2f and the ampersand %26, so none of them can split or alter
             // the query.
             auto c = recorder<LoginUsersInfo>(d);
             a.login.getAuthedUsers("t+1 /x&y", c);
             return c;
         },
         "GET",
         "/api/v3/authed/users?ssid=t%2b1%20%2fx%26y",
         "",
         {},
         {"JOV-Sid"},
         true,
         true,
         0,
         200,
         R"({"need_register":false,"login_users":[{"userid":"u1","account":"ann","nickname":"Ann"}]})",
         "register=false users=u1/ann/Ann;"},
        {"bindAccount",
         [](Apis& a, Delivery& d) {
             auto c = test::voidRecorder(d);
             a.login.bindAccount("sid-0042", "t1", "qq", "ann@pellora.test", c);
             return c;
         },
         "POST",
         "/api/v3/binding",
         R"({"auth_type":"qq","email":"ann@pellora.test","ssid":"t1"})",
         {{"JOV-Sid", "sid-0042"}},
         {"origin"},
         true,
         true,
         0,
         200,
         "null",
         "done"},
        {"selectUser",
         [](Apis& a, Delivery& d) {
             // The body's keys come in alphabetical order, not in argument order, here and in the
             // other rows with a body; the comparison is on text, so the order counts.
             auto c = recorder<AuthedUserInfo>(d);
             a.login.selectUser("t1", "u1", "sms", c);
             return c;
         },
         "POST",
         "/api/v3/authed/select_user",
         R"({"check_type":"sms","ssid":"t1","userid":"u1"})",
         {},
         {"JOV-Sid"},
         true,
         true,
         0,
         200,
         R"({"phone":"138","double_check_types":"sms","auth_type_avaliable":true})",
         "phone=138 checks=sms available=true"},
        {"appLogin",
         [](Apis& a, Delivery& d) {
             auto c = recorder<SessionExt>(d);
             a.login.appLogin("t1", c);
             return c;
         },
         "POST",
         "/api/v3/app/login",
         R"({"ssid":"t1"})",
         {},
         {"JOV-Sid"},
         true,
         true,
         0,
         200,
         R"({"changepwd":true,"session":{"jov_sid":"s2","userid":"u2"}})",
         "changepwd=true sid=s2 user=u2 keys=/ first=false token="},
        {"verifyAccount",
         [](Apis& a, Delivery& d) {
             auto c = recorder<AccountVerify>(d);
             a.login.verifyAccount("t1", "ann", "plain pw", "1", "pc", c);
             return c;
         },
         "POST",
         "/api/v3/account/verify",
         R"({"account":"ann","from":"pc","keeponline":"1","password":"plain pw","ssid":"t1"})",
         {},
         {"JOV-Sid"},
         true,
         true,
         0,
         200,
         R"({"ssid":"t9"})",
         "ssid=t9"},
        {"verifyOAuth",
         [](Apis& a, Delivery& d) {
             // Each argument has a different value, so a swapped pair shows in the body: third
             // must end up under thirdid, mk under mac_key and app under app_id.
             auto c = recorder<AccountVerify>(d);
             a.login.verifyOAuth("t1", "wechat", "at", "third", "mk", "app", "pc", c);
             return c;
         },
         "POST",
         "/api/v3/app/oauth/verify",
         R"({"access_token":"at","app_id":"app","from":"pc","mac_key":"mk","ssid":"t1","thirdid":"third","utype":"wechat"})",
         {},
         {"JOV-Sid"},
         true,
         false,
         0,
         200,
         R"({"ssid":"t8"})",
         "ssid=t8"},
        {"getTwiceVerifyStatus",
         [](Apis& a, Delivery& d) {
             auto c = recorder<TwiceVerifyStatus>(d);
             a.login.getTwiceVerifyStatus("sid-0042", c);
             return c;
         },
         "GET",
         "/p/signin/login_twice_verify/status",
         "",
         {{"JOV-Sid", "sid-0042"}},
         {"origin"},
         true,
         false,
         0,
         200,
         R"({"userid":"u","twice_verify_status":"on","qq_verify_status":"off","wechat_verify_status":"on"})",
         "user=u twice=on qq=off wechat=on"},
        {"getWechatRemminde",
         [](Apis& a, Delivery& d) {
             auto c = recorder<WechatRemminde>(d);
             a.login.getWechatRemminde("sid-0042", c);
             return c;
         },
         "GET",
         "/p/wechat/mp/sigin_remminde",
         "",
         {{"JOV-Sid", "sid-0042"}},
         {"origin"},
         true,
         false,
         0,
         200,
         R"({"open":"true"})",
         "open=true"},
        {"sendSms",
         [](Apis& a, Delivery& d) {
             auto c = test::voidRecorder(d);
             a.login.sendSms("138", "login", c);
             return c;
         },
         "POST",
         "/p/sms",
         R"({"action":"login","phone":"138"})",
         {{"origin", kApp}},
         {"JOV-Sid"},
         true,
         false,
         0,
         200,
         "",
         "done"},
        {"verifySms",
         [](Apis& a, Delivery& d) {
             // The bool true is sent as the string 1 under keeponline.
             auto c = recorder<AccountVerify>(d);
             a.login.verifySms("t1", "138", "246810", true, "pc", c);
             return c;
         },
         "POST",
         "/api/v3/sms/verify",
         R"({"from":"pc","keeponline":"1","phone":"138","smscode":"246810","ssid":"t1"})",
         {{"origin", kApp}},
         {"JOV-Sid"},
         true,
         false,
         0,
         200,
         R"({"ssid":"t7"})",
         "ssid=t7"},
        {"getNoticeConfig",
         [](Apis& a, Delivery& d) {
             // A negative id is sent as it is, with its minus sign. In the answer b holds the
             // number 2, not a string: the key is kept, its value becomes empty and the call still
             // succeeds.
             auto c = recorder<NoticeConfig>(d);
             a.notice.getNoticeConfig(kSession, -12, "grp a", "k&v", c);
             return c;
         },
         "GET",
         "/p/setting?app_id=-12&group=grp%20a&key=k%26v",
         "",
         {{"cookie", "jov_sid=sid-0042;"}},
         {"Authorization", "JOV-Sid", "X-App-Version"},
         false,
         false,
         0,
         200,
         R"({"result":0,"values":{"a":"1","b":2}})",
         "result=0 a=1 b="},
        {"setNoticeConfig",
         [](Apis& a, Delivery& d) {
             // The value to store goes into the query, with v w as v%20w, and the PUT has an empty
             // body. On success nothing of the answer reaches the caller.
             auto c = test::voidRecorder(d);
             a.notice.setNoticeConfig(kSession, 7, "g", "k", "v w", c);
             return c;
         },
         "PUT",
         "/p/setting?app_id=7&group=g&key=k&value=v%20w",
         "",
         {{"cookie", "jov_sid=sid-0042;"}},
         {"Authorization", "JOV-Sid"},
         false,
         false,
         0,
         200,
         R"({"result":0})",
         "done"},
    };
    return rows;
}

// One service plays both the account server, through accountContext_, and the notice host, through
// the deployment entry. A new fixture, and so a new service, is built for each test.
class RequestShapeTest : public ::testing::Test {
protected:
    RequestShapeTest() {
        service_.addKeyPair(appAccessId_, appSecret_);
        NimbConfig::instance().setAccountContext(accountContext_);
    }
    ~RequestShapeTest() override {
        // NimbConfig outlives the fixture, so the context is taken out again and does not reach
        // into later tests.
        NimbConfig::instance().setAccountContext(std::weak_ptr<INimbAccountContext>());
    }

    // Works on its own copy of the text, replaces the first occurrence of each placeholder and
    // leaves text without one as it is. The values depend on the running service and the
    // deployment's secret, so the static table cannot hold them.
    std::string fill(std::string text) const {
        const auto replace = [&text](const std::string& what, const std::string& with) {
            const size_t at = text.find(what);
            if (at != std::string::npos) {
                text.replace(at, what.size(), with);
            }
        };
        replace(kApp, service_.url());
        // The placeholder covers the whole path, prefix included. The result is compared with what
        // the client enciphered itself, so enciphering the same text under the same secret must
        // give the same output each time.
        replace(kSidPath, "/api/session/" + test::StandInCipher::encipher("sid-9", appSecret_));
        replace("{pw}", test::StandInCipher::encipher("pass word", appSecret_));
        return text;
    }

    // Must stay the first member: deployment_ takes its port and accountContext_ its address while
    // they are being initialised, and members are initialised in the order declared.
    StandInService service_;
    test::TestDeployment deployment_{{{"tls/ca_bundle", test::TestCa::instance().caFile()},
                                      {"hosts/notice", "127.0.0.1:" + std::to_string(service_.port())}}};
    std::string appAccessId_ = test::TestDeployment::defaults()["account/access_id"];
    std::string appSecret_ = test::TestDeployment::defaults()["account/secret_key"];
    std::shared_ptr<FixedAccountServer> accountContext_ =
        std::make_shared<FixedAccountServer>(service_.url());
};

TEST_F(RequestShapeTest, EveryMethodSendsItsShapeAndDeliversTheParsedAnswer) {
    for (const Shape& row : shapes()) {
        SCOPED_TRACE(row.name);
        const std::string target = fill(row.target);
        // The route takes the path alone: /p/setting?app_id=7&group=g gives /p/setting. Without a
        // question mark find returns npos and substr keeps the whole target. The handler answers
        // without looking at the request, so a wrong query or body shows up in the comparisons
        // below.
        service_.route(
            row.method, target.substr(0, target.find('?')),
            [&row](const RecordedRequest&) { return StandInAnswer::json(row.answer, row.status); },
            row.signedByApp ? StandInService::Auth::Signed : StandInService::Auth::Unsigned);
        // Drops the requests of earlier rows, so that a count of one also proves that the method
        // did not send its request twice.
        service_.clearRequests();
        Apis apis;
        Delivery delivery;
        const std::shared_ptr<void> keep = row.call(apis, delivery);
        EXPECT_EQ(delivery.wait(), row.delivered);

        ASSERT_EQ(service_.requestCount(), 1u);
        const RecordedRequest request = service_.lastRequest();
        EXPECT_EQ(request.method, row.method);
        EXPECT_EQ(request.target, target);
        EXPECT_EQ(request.body, fill(row.body));
        for (const auto& [name, value] : row.headers) {
            // Comparing the full list of values also catches a header that was sent twice.
            EXPECT_EQ(request.headerValues(name), std::vector<std::string>{fill(value)}) << name;
        }
        for (const std::string& name : row.absent) {
            EXPECT_FALSE(request.hasHeader(name)) << name;
        }
        EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_FALSE(request.header("Content-MD5").empty());
        EXPECT_FALSE(request.header("Date").empty());
        EXPECT_EQ(request.header("Accept-Encoding"), "gzip");
        if (row.signedByApp) {
            EXPECT_EQ(request.checkFailure, "") << "signed with the application key pair";
            // Searching backwards from position 0 tests for a prefix; the signature after the
            // second colon is left to the check above.
            EXPECT_EQ(request.header("Authorization").rfind("JOV-2:" + appAccessId_ + ":", 0), 0u);
        } else {
            EXPECT_FALSE(request.hasHeader("Authorization"));
        }

        const bool notice = std::string(row.name).find("Notice") != std::string::npos;
        const auto posts = notice ? apis.notice.posts() : apis.login.posts();
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts.front().useIpList, row.addressList);
        EXPECT_EQ(posts.front().collectFlags, row.collectFlags);
    }
}

// Failures read as failed, status, result and message. When a 200 answer cannot be parsed, the
// result is empty, which leaves two spaces after 200, and the message is the raw body.
TEST_F(RequestShapeTest, FailedAndUnreadableAnswersReachOnFailed) {
    // A missing login_users fails the call when need_register is false; with need_register true
    // the list is delivered empty.
    const struct {
        const char* what;
        int status;
        const char* answer;
        const char* delivered;
    } cases[] = {
        {"service error", 403, R"({"result":"InvalidTicket","msg":"the ticket is not valid"})",
         "failed 403 InvalidTicket the ticket is not valid"},
        {"answer the record cannot take", 200, R"({"need_register":false})",
         R"(failed 200  {"need_register":false})"},
        {"a user list still to be registered", 200, R"({"need_register":true})", "register=true users="},
    };
    // The one registered handler reads this variable by reference, so each case swaps the answer
    // without a new route, after the previous case has been delivered.
    StandInAnswer answer;
    service_.route("GET", "/api/v3/authed/users", [&answer](const RecordedRequest&) { return answer; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answer = StandInAnswer::json(c.answer, c.status);
        Apis apis;
        Delivery delivery;
        auto callback = recorder<LoginUsersInfo>(delivery);
        apis.login.getAuthedUsers("t1", callback);
        EXPECT_EQ(delivery.wait(), c.delivered);
        EXPECT_EQ(delivery.count(), 1u);
    }
}

// The word is compared whole and with its case: OK and okay both give false. A missing result and
// an empty body are a plain false too, not a failure.
TEST_F(RequestShapeTest, ServerOkIsTrueOnlyForOkExactly) {
    const struct {
        const char* answer;
        const char* delivered;
    } cases[] = {
        {R"({"result":"ok"})", "true"},
        {R"({"result":"OK"})", "false"},
        {R"({"result":"okay"})", "false"},
        {R"({})", "false"},
        {"", "false"},
    };
    StandInAnswer answer;
    service_.route("GET", "/api/server_ok", [&answer](const RecordedRequest&) { return answer; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        answer = StandInAnswer::json(c.answer);
        Apis apis;
        Delivery delivery;
        auto callback = recorder<bool>(delivery);
        apis.login.serverOk(callback);
        EXPECT_EQ(delivery.wait(), c.delivered);
    }
}

// The service knows both pairs here, so a request signed with the old pair would pass its check as
// well; the access id in the Authorization header tells which one was used.
TEST_F(RequestShapeTest, AccountRequestsSignWithTheKeyPairSetLast) {
    service_.route("GET", "/api/server_ok",
                   [](const RecordedRequest&) { return StandInAnswer::json(R"({"result":"ok"})"); });
    service_.addKeyPair("host-set-access-id", "host-set-secret");
    // This changes the configuration of the whole process, so the pair is put back below. Keep
    // ASSERT lines out of the stretch between: one would leave the test early, and later tests
    // would sign with this pair.
    NimbConfig::instance().setAccessKey("host-set-access-id", "host-set-secret");
    Apis apis;
    Delivery delivery;
    auto callback = recorder<bool>(delivery);
    apis.login.serverOk(callback);
    EXPECT_EQ(delivery.wait(), "true");
    NimbConfig::instance().setAccessKey(appAccessId_, appSecret_);
    const RecordedRequest request = service_.lastRequest();
    EXPECT_EQ(request.checkFailure, "");
    EXPECT_EQ(request.header("Authorization").rfind("JOV-2:host-set-access-id:", 0), 0u);
}

}  // namespace
}  // namespace pellora
