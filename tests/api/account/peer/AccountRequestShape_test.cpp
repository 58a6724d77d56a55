// Every query, provider, update and OAuth method as the service receives it: one row per method with
// the verb, the exact target, the body, the headers that must and must not be there, whether the
// task goes over the host's address list, a canned answer and what the caller then receives. Then
// the answers whose reading has edge cases of its own.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "api/AccountOAuthApi.h"
#include "api/AccountQueryApi.h"
#include "api/AccountThirdApi.h"
#include "api/AccountUpdateApi.h"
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
using test::RecordedPost;
using test::RecordedRequest;
using test::StandInAnswer;
using test::StandInService;

// The describe overloads turn a parsed result into one line of text, which the rows compare with
// their expected text. A member left out of that text takes no part in the comparison, so a new
// member of a result type has to be added here to be covered. Pass std::string, not a bare
// literal: a char pointer converts to bool by a standard conversion and would pick this overload.
std::string describe(bool value) {
    return value ? "true" : "false";
}
// The prefix makes an empty text visible: an absent name arrives as "text=", which cannot be
// confused with "done" or "failed ...".
std::string describe(const std::string& text) {
    return "text=" + text;
}
// Each element is followed by a comma, the last one too, so ["chess","tea"] gives "chess,tea," and
// an empty list gives "". An empty element still shows as a comma of its own.
std::string describe(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        joined += text + ",";
    }
    return joined;
}
// The map iterates in key order, not in the order of the answer: a phone listed before an e-mail
// still comes out as "map: email=... phone=...". An empty map gives "map:".
std::string describe(const std::map<std::string, std::string>& entries) {
    std::string text = "map:";
    for (const auto& [key, value] : entries) {
        text += " " + key + "=" + value;
    }
    return text;
}
// The two halves of the key pair are written out along with the ids, so swapping accessid and
// secretkey while parsing would show up as a difference.
std::string describe(const Session& s) {
    return "sid=" + s.getJovSid() + " user=" + s.getUserId() + " keys=" + s.getKeyPair().getAccessId() + "/" +
           s.getKeyPair().getSecretKey();
}
std::string describe(const S3AuthInfo& info) {
    return info.accesskey + "/" + info.secretkey + "/" + info.sessiontoken + " " + info.bucket + " " +
           std::to_string(info.expires) + " " + info.key;
}
// Nested lists go through the vector overload and keep their trailing commas. The birth time is
// printed as a number, so the "-1" that the answer sends as text must have been converted to -1.
std::string describe(const UserProfile& p) {
    return "user=" + p.userid + " nick=" + p.nickname + " contact=" + p.contact_name + "/" + p.contact_phone +
           " birth=" + std::to_string(p.birth_time) + " job=" + p.job_title + "/" + p.job +
           " hobbies=" + describe(p.hobbies) + " roles=" + describe(p.role) + " mode=" + p.loginmode;
}
// Two answer forms end here: getUserInfo finds the user nested under "user", checkAuth finds
// userid at the top level. Members that the answer lacks show as empty text and as 0, hence "nick=
// company=0 from=" in the checkAuth row.
std::string describe(const UserInfo& u) {
    return "result=" + u.result + " user=" + u.userid + " nick=" + u.nickname +
           " company=" + std::to_string(u.companyid) + " from=" + u.comes_from;
}
// The has_ad flag passes through the bool overload, so the 1 in the answer has to read as "true".
std::string describe(const Vip& v) {
    return v.name + "/" + std::to_string(v.memberid) + "/" + std::to_string(v.expire_time) +
           " ad=" + describe(v.has_ad);
}
// The embedded vip is written in the same form as in the list of vips, which lets both rows share
// kVip. Privileges follow as spid/times, each closed by a semicolon: "big/3;".
std::string describe(const VipInfo& info) {
    std::string text = "level=" + std::to_string(info.level) + " exp=" + std::to_string(info.exp) +
                       " cost=" + std::to_string(info.total_cost) + " vip=" + describe(info.vip) +
                       " privileges=";
    for (const Privilege& p : info.privilege) {
        text += p.spid + "/" + std::to_string(p.times) + ";";
    }
    return text;
}
// The semicolon after each entry marks where one vip ends, so an empty list leaves "vips=" with
// nothing behind it.
std::string describe(const AccountVips& vips) {
    std::string text = "time=" + std::to_string(vips.server_time) + " vips=";
    for (const Vip& v : vips.vips) {
        text += describe(v) + ";";
    }
    return text;
}
// The order is used, available, total. The row sends 1, "2" and 3, so a mix-up of two members
// changes the text, and the quoted 2 has to be read as a number.
std::string describe(const SpaceInfo& s) {
    return std::to_string(s.used) + "/" + std::to_string(s.available) + "/" + std::to_string(s.total);
}
// The checked flag is derived from the answer's "status":"checked" of the e-mail. A provider that
// the answer does not mention leaves its nickname empty, as "wechat=" does in the row.
std::string describe(const AccountBindStatus& s) {
    return "email=" + s.email + " checked=" + describe(s.email_checked) + " phone=" + s.phone +
           " qq=" + s.qq_nickname + " wechat=" + s.wechat_nickname;
}
std::string describe(const GetByPhoneEmail& found) {
    return "user=" + found.userid + " result=" + found.result;
}
// The two flags come in different types: need_verify is a bool read from the text "true", while
// verified stays a number.
std::string describe(const IdentifyStatus& s) {
    return "name=" + s.name + " need=" + describe(s.need_verify) + " verified=" + std::to_string(s.verified);
}
std::string describe(const UnRegisterInfo& info) {
    return info.nickname + "/" + info.avatar + "/" + info.auth_type;
}
std::string describe(const AuthedUsers& users) {
    std::string text = "register=" + users.need_register + " users=";
    for (const AuthedUser& user : users.login_users) {
        text += user.userid + "/" + user.account + ";";
    }
    return text;
}
// The token is nested under "token" in the answer to getOAuthToken and lies at the top level in
// the answer to refreshOAuthToken. The latter row has no refresh_token, which shows as "refresh="
// with nothing after it.
std::string describe(const OAuthToken& token) {
    return "access=" + token.access_token + " refresh=" + token.refresh_token +
           " expires=" + std::to_string(token.expires_in);
}

// Keep this template below all the describe overloads. The unqualified call in its lambda finds
// those declared before it; argument-dependent lookup does not reach into the unnamed namespace,
// so an overload added further down would not be seen.
template <typename T>
std::shared_ptr<test::Recorder<T>> recorder(Delivery& delivery) {
    return std::make_shared<test::Recorder<T>>(delivery, [](const T& value) { return describe(value); });
}

// Placeholders of the rows: the account server's address, and "sid-9" enciphered under the
// application secret.
constexpr char kApp[] = "{app}";
constexpr char kSid[] = "{sid}";

// One object of each API, so that a row's lambda can pick the one it tests. A new set is built for
// each row, which makes the recorded posts those of that single call.
struct Apis {
    test::RecordingApi<AccountQueryApi> query;
    test::RecordingApi<AccountThirdApi> third;
    test::RecordingApi<AccountUpdateApi> update;
    test::RecordingApi<AccountOAuthApi> oauth;

    // Joins the recordings API by API, not in order of time. That is enough for the shape test,
    // which expects exactly one post across all four and so also notices one made through the
    // wrong API.
    std::vector<RecordedPost> posts() const {
        std::vector<RecordedPost> all;
        // The braced list holds its own copies of the four vectors for the length of the loop.
        for (const auto& some : {query.posts(), third.posts(), update.posts(), oauth.posts()}) {
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }
};

// Calls the method; returns the callback, which the row keeps alive until the answer.
using Call = std::function<std::shared_ptr<void>(Apis&, Delivery&)>;

// T has to be named at the call, since it cannot be deduced from a lambda. Naming it fixes the
// std::function signature, and that in turn settles the type of the lambda's "auto c" as a shared
// pointer to Recorder<T>.
template <typename T>
Call calling(std::function<void(Apis&, std::shared_ptr<test::Recorder<T>>)> call) {
    return [call](Apis& apis, Delivery& delivery) {
        // The recorder is created when the row runs, not when the table is built, because it
        // reports to the Delivery of that run.
        auto callback = recorder<T>(delivery);
        call(apis, callback);
        // Converting to a pointer to void lets one table hold methods of different result types.
        // The shared pointer still remembers how to destroy the recorder.
        return std::shared_ptr<void>(callback);
    };
}

// The counterpart for methods whose callback carries no value. Success then reads "done" in the
// row, whatever the answer body held.
Call callingVoid(std::function<void(Apis&, std::shared_ptr<test::VoidRecorder>)> call) {
    return [call](Apis& apis, Delivery& delivery) {
        auto callback = test::voidRecorder(delivery);
        call(apis, callback);
        return std::shared_ptr<void>(callback);
    };
}

using Headers = std::vector<std::pair<std::string, std::string>>;
// The headers that could carry a session or an origin. Rows that send none of them use the whole
// list; a row that expects one of them lists the other two. A session id in the path or body, as
// in oauthBind, does not count as a header, so such rows use this list as well.
const std::vector<std::string> kNoSession = {"JOV-Sid", "origin", "cookie"};

// Rows fill this aggregate by position, so a member added or moved here shifts the meaning of the
// values in every row.
struct Shape {
    const char* name;
    // Built by calling or callingVoid; nothing is sent until the test invokes it.
    Call call;
    const char* method;
    // Holds path and query as they appear on the wire, with {sid} filled in by the test. Escapes
    // are compared literally: a slash is %2f in lower case, a plus is %2b and a space is %20,
    // while "=" inside a value stays, so "u 7&x=1" becomes "u%207%26x=1".
    const char* target;
    // The body exactly as sent ("" for none).
    const char* body;
    // Headers with the value they must have, and headers that must be absent.
    Headers headers;
    // Checked by name alone; a header that is present with an empty value would presumably not be
    // what the row describes, so list it here only if it must not be sent.
    std::vector<std::string> absent;
    // Compared with useIpList of the recorded post. The choice is made on the client's side, so
    // the received request cannot show it.
    bool addressList;
    // A std::string rather than a pointer because some rows put their answer together from kVip at
    // run time.
    std::string answer;
    // The text the callback must have produced: a describe result, or "done" for methods without a
    // value.
    const char* delivered;
};

// Sent to both getMyProfile and getSessionDetail. It mixes types on purpose of the row: birth_time
// is a number in quotes and the second role is a bare number, while loginmode and profile sit
// inside "extends".
constexpr char kProfile[] =
    R"({"userid":"u-7","nickname":"Ann","role":["user",2],"extends":{"loginmode":"sms","profile":)"
    R"({"contact_name":"Bo","contact_phone":"139","birth_time":"-1","job_title":"editor","job":"writer",)"
    R"("hobbies":["chess","tea"]}}})";
// What kProfile must turn into: the bare 2 has become the text "2" among the roles, and the
// members nested under "extends" stand beside the top-level ones.
constexpr char kProfileSeen[] =
    "user=u-7 nick=Ann contact=Bo/139 birth=-1 job=editor/writer hobbies=chess,tea, roles=user,2, mode=sms";
// The userid is a bare number here, but the session hands it out as text, hence "user=7". Every
// method that yields a Session is answered with this.
constexpr char kSession[] = R"({"jov_sid":"s2","userid":7,"accessid":"a2","secretkey":"k2"})";
constexpr char kSessionSeen[] = "sid=s2 user=7 keys=a2/k2";
// One vip entry, embedded as the "vip" member for getVipInfo and as an array element for
// getMyVips.
constexpr char kVip[] = R"({"name":"gold","memberid":20,"expire_time":99,"has_ad":1})";

// The table is a local static, built at the first call, when the namespace constants it copies,
// such as kNoSession, are already initialised. Bodies are compared as text, so their members must
// stand in the order in which they are sent, which is alphabetical in these rows, not the order of
// the arguments.
const std::vector<Shape>& shapes() {
    static const std::vector<Shape> rows = {
        // The query API.
        {"getAvatarUpToken",
         calling<std::string>([](Apis& a, auto c) { a.query.getAvatarUpToken("u-7", c); }),
         "GET",
         "/api/user/u-7/avatar/uptoken",
         "",
         {},
         kNoSession,
         true,
         R"({"uptoken":{"token":"tk-1","bucket":"b"}})",
         "text=tk-1"},
        {"getAvatarS3AuthInfo",
         calling<S3AuthInfo>([](Apis& a, auto c) { a.query.getAvatarS3AuthInfo("u/7", c); }),
         "GET",
         "/api/user/u%2f7/avatar/uptoken",
         "",
         {},
         kNoSession,
         true,
         R"({"uptoken":{"accesskey":"ak","secretkey":"sk","sessiontoken":"st","bucket":"b","expires":99,)"
         R"("key":"avatar/7"}})",
         "ak/sk/st b 99 avatar/7"},
        {"getSessionRedirectUrl",
         calling<std::string>([](Apis& a, auto c) {
             // The return address travels inside the JSON body, so its "?" and "&" stay as they
             // are. The session id goes into the path in enciphered form, which is why the row's
             // target says {sid}.
             a.query.getSessionRedirectUrl("sid-9", "https://dovi.example.test/next?a=1", c);
         }),
         "POST",
         "/api/session/redirect/{sid}",
         R"({"cb":"https://dovi.example.test/next?a=1"})",
         {},
         kNoSession,
         true,
         R"({"url":"https://dovi.example.test/next?a=1&sso=5"})",
         "text=https://dovi.example.test/next?a=1&sso=5"},
        {"getMyProfile",
         calling<UserProfile>([](Apis& a, auto c) { a.query.getMyProfile("sid-0042", c); }),
         "GET",
         "/api/v3/mine?attrs=profile",
         "",
         {{"JOV-Sid", "sid-0042"}},
         {"origin", "cookie"},
         true,
         kProfile,
         kProfileSeen},
        {"getUserInfo",
         calling<UserInfo>([](Apis& a, auto c) { a.query.getUserInfo("u-7", true, c); }),
         "GET",
         "/api/user/u-7?with_comes_from=true",
         "",
         {},
         kNoSession,
         true,
         R"({"result":"ok","user":{"userid":"u-7","nickname":"Ann","companyid":"12","comes_from":"jov"}})",
         "result=ok user=u-7 nick=Ann company=12 from=jov"},
        {"getCompanyName",
         calling<std::string>([](Apis& a, auto c) { a.query.getCompanyName(4242, c); }),
         "GET",
         "/api/company/4242",
         "",
         {},
         kNoSession,
         true,
         R"({"name":"Jov Works"})",
         "text=Jov Works"},
        {"getBindPhoneEmail",
         calling<std::map<std::string, std::string>>(
             [](Apis& a, auto c) { a.query.getBindPhoneEmail("u 7&x=1", c); }),
         "GET",
         "/api/v3/bind/status?userid=u%207%26x=1",
         "",
         {},
         kNoSession,
         true,
         R"({"phone":{"value":"138"},"email":{"value":"ann@example.test"}})",
         "map: email=ann@example.test phone=138"},
        {"getVipInfo",
         calling<VipInfo>([](Apis& a, auto c) { a.query.getVipInfo("u-7", c); }),
         "GET",
         "/api/users/u-7",
         "",
         {},
         kNoSession,
         true,
         R"({"exp":1,"level":2,"wealth":3,"total_buy":4,"total_cost":5,"vip":)" + std::string(kVip) +
             R"(,"privilege":[{"spid":"big","times":3,"expire_time":9}]})",
         "level=2 exp=1 cost=5 vip=gold/20/99 ad=true privileges=big/3;"},
        {"getMyVips",
         calling<AccountVips>([](Apis& a, auto c) { a.query.getMyVips("sid-0042", c); }),
         "GET",
         "/api/v3/mine/vips",
         "",
         {{"JOV-Sid", "sid-0042"}},
         {"origin", "cookie"},
         true,
         R"({"server_time":77,"vips":[)" + std::string(kVip) + "]}",
         "time=77 vips=gold/20/99 ad=true;"},
        {"getSpaceInfo",
         calling<SpaceInfo>([](Apis& a, auto c) { a.query.getSpaceInfo("u-7", c); }),
         "GET",
         "/api/space/user/u-7",
         "",
         {},
         kNoSession,
         true,
         R"({"used":1,"available":"2","total":3})",
         "1/2/3"},
        {"getBindStatus",
         calling<AccountBindStatus>([](Apis& a, auto c) { a.query.getBindStatus("sid-0042", c); }),
         "GET",
         "/p/bind/status",
         "",
         {{"JOV-Sid", "sid-0042"}},
         {"origin", "cookie"},
         true,
         R"({"email":{"value":"e@example.test","status":"checked"},"phone":{"value":"138"},"qq":{"nickname":"q"}})",
         "email=e@example.test checked=true phone=138 qq=q wechat="},
        {"getBindEmail",
         calling<std::string>([](Apis& a, auto c) { a.query.getBindEmail("u-7", c); }),
         "GET",
         "/api/bind/u-7/email",
         "",
         {},
         kNoSession,
         true,
         R"({"email":"ann@example.test"})",
         "text=ann@example.test"},
        {"getBindPhone",
         calling<std::string>([](Apis& a, auto c) { a.query.getBindPhone("u-7", c); }),
         "GET",
         "/api/bind/u-7/phone",
         "",
         {},
         kNoSession,
         true,
         R"({"phone":138})",
         "text=138"},
        {"checkBind",
         calling<GetByPhoneEmail>([](Apis& a, auto c) { a.query.checkBind("phone", "+86 138", c); }),
         "GET",
         "/api/v3/bind/check?type=phone&value=%2b86%20138",
         "",
         {},
         kNoSession,
         true,
         R"({"result":"ok","userid":"u-7"})",
         "user=u-7 result=ok"},
        {"getSessionDetail",
         calling<UserProfile>([](Apis& a, auto c) { a.query.getSessionDetail("sid-9", c); }),
         "GET",
         "/api/session/{sid}/detail",
         "",
         {},
         kNoSession,
         true,
         kProfile,
         kProfileSeen},
        {"getSession",
         calling<Session>([](Apis& a, auto c) { a.query.getSession("sid-9", c); }),
         "GET",
         "/api/session/{sid}",
         "",
         {},
         kNoSession,
         true,
         kSession,
         kSessionSeen},
        {"forkSession",
         calling<Session>([](Apis& a, auto c) { a.query.forkSession("sid-9", c); }),
         "POST",
         "/api/session/{sid}/fork",
         "",
         {},
         kNoSession,
         true,
         kSession,
         kSessionSeen},
        {"getIdentifyStatus",
         calling<IdentifyStatus>([](Apis& a, auto c) { a.query.getIdentifyStatus("u-7", c); }),
         "GET",
         "/api/u-7/identity",
         "",
         {},
         kNoSession,
         true,
         R"({"result":"ok","name":"Ann","need_verify":"true","verified":1})",
         "name=Ann need=true verified=1"},
        {"getUnRegisterInfo",
         calling<UnRegisterInfo>([](Apis& a, auto c) { a.query.getUnRegisterInfo("t 1", c); }),
         "GET",
         "/api/v3/oauth/unregister/info?ssid=t%201",
         "",
         {{"origin", kApp}},
         {"JOV-Sid", "cookie"},
         false,
         R"({"nickname":"Ann","avatar":"https://pic.example.test/a","auth_type":"qq"})",
         "Ann/https://pic.example.test/a/qq"},
        {"getAuthedUsers",
         calling<AuthedUsers>([](Apis& a, auto c) { a.query.getAuthedUsers("t1", c); }),
         "GET",
         "/api/v3/authed/users?ssid=t1",
         "",
         {},
         kNoSession,
         false,
         R"({"need_register":1,"login_users":[{"userid":"u1","account":"ann"}]})",
         "register=1 users=u1/ann;"},
        {"checkAuth",
         calling<UserInfo>([](Apis& a, auto c) { a.query.checkAuth("sid-0042", false, c); }),
         "POST",
         "/p/auth/check",
         R"({"with_comes_from":false})",
         {{"cookie", "jov_sid=sid-0042;"}},
         {"JOV-Sid", "origin"},
         true,
         R"({"result":"ok","userid":"u-7"})",
         "result=ok user=u-7 nick= company=0 from="},

        // The provider API.
        {"exchangeSession",
         calling<Session>([](Apis& a, auto c) { a.third.exchangeSession("x/1", c); }),
         "GET",
         "/api/session/exchange/x%2f1",
         "",
         {},
         kNoSession,
         false,
         kSession,
         kSessionSeen},
        {"getOAuthUrl",
         calling<std::string>(
             [](Apis& a, auto c) { a.third.getOAuthUrl("qq&cb=x", "bind", "", "t 1", "pc", c); }),
         "GET",
         "/api/v3/oauth/url?keeponline=1&lt=applogin&utype=qq%26cb=x&action=bind&cb=&ssid=t%201&from=pc",
         "",
         {},
         kNoSession,
         false,
         R"({"url":"https://signin.example.test/qq"})",
         "text=https://signin.example.test/qq"},
        {"oauthMobileLogin",
         calling<Session>([](Apis& a, auto c) {
             // The first argument is given a telling value because it must leave no trace: the
             // expected body has five members and "unused" is in none of them. The false is sent
             // as a JSON boolean, not as text.
             a.third.oauthMobileLogin("unused", "wechat", "third", "at", "mk", false, c);
         }),
         "POST",
         "/api/v3/oauth/mobile",
         R"({"access_token":"at","mac_key":"mk","skip_register":false,"thirdid":"third","utype":"wechat"})",
         {},
         kNoSession,
         false,
         kSession,
         kSessionSeen},
        {"oauthBind",
         calling<std::string>(
             [](Apis& a, auto c) { a.third.oauthBind("sid-0042", "qq", "third", "at", "mk", c); }),
         "POST",
         "/api/v3/oauth/bind",
         R"({"access_token":"at","jov_sid":"sid-0042","mac_key":"mk","thirdid":"third","utype":"qq"})",
         {},
         kNoSession,
         false,
         R"({"result":"ok"})",
         "text=ok"},
        {"oauthNickname",
         callingVoid([](Apis& a, auto c) {
             // The token comes before the third-party id here, the reverse of oauthBind. The null
             // argument yields no member at all in the expected body, rather than an empty text or
             // a JSON null.
             a.third.oauthNickname("sid-0042", "qq", "at", "third", nullptr, "app-1", c);
         }),
         "POST",
         "/api/v3/oauth/nickname",
         R"({"access_token":"at","app_id":"app-1","jov_sid":"sid-0042","thirdid":"third","utype":"qq"})",
         {},
         kNoSession,
         false,
         R"({"result":"ok"})",
         "done"},

        // The update API.
        {"updateAvatar",
         calling<std::string>(
             [](Apis& a, auto c) { a.update.updateAvatar("u-7", "avatar/7", 64, 32, 0, 0, c); }),
         "POST",
         "/api/user/u-7/avatar",
         R"({"height":64,"key":"avatar/7","userid":"u-7","width":32,"x":0,"y":0})",
         {},
         kNoSession,
         false,
         R"({"pic":"https://pic.example.test/avatar/7"})",
         "text=https://pic.example.test/avatar/7"},
        {"updateNickname",
         callingVoid([](Apis& a, auto c) { a.update.updateNickname("sid-0042", "Ann B", c); }),
         "POST",
         "/api/v3/mine",
         R"({"nickname":"Ann B"})",
         {{"JOV-Sid", "sid-0042"}},
         {"origin", "cookie"},
         false,
         R"({"result":"ok"})",
         "done"},
        {"updateContact",
         callingVoid([](Apis& a, auto c) {
             // All four values differ, so the expected body shows which argument lands in which
             // member: phone, postal code, name, address. The row's answer is empty, and an empty
             // answer still has to count as success.
             a.update.updateContact("sid-0042", "138", "100000", "Ann", "1 Jov Road", c);
         }),
         "POST",
         "/api/v3/mine",
         R"({"address":"1 Jov Road","contact_name":"Ann","contact_phone":"138","postal":"100000"})",
         {{"JOV-Sid", "sid-0042"}},
         {"origin", "cookie"},
         false,
         "",
         "done"},
        {"updateSex",
         callingVoid([](Apis& a, auto c) { a.update.updateSex("sid-0042", "female", c); }),
         "POST",
         "/api/v3/mine",
         R"({"sex":"female"})",
         {{"JOV-Sid", "sid-0042"}},
         {"origin", "cookie"},
         false,
         "",
         "done"},
        {"updateJob",
         callingVoid(
             [](Apis& a, auto c) { a.update.updateJob("sid-0042", "editor", "writer", "chess,tea", c); }),
         "POST",
         "/api/v3/mine",
         R"({"hobbies":"chess,tea","job":"writer","job_title":"editor"})",
         {{"JOV-Sid", "sid-0042"}},
         {"origin", "cookie"},
         false,
         "",
         "done"},
        {"updateBirthTime",
         callingVoid([](Apis& a, auto c) { a.update.updateBirthTime("sid-0042", 631152000, c); }),
         "POST",
         "/api/v3/mine",
         R"({"birth_time":631152000})",
         {{"JOV-Sid", "sid-0042"}},
         {"origin", "cookie"},
         false,
         "",
         "done"},
        {"sendBindPhoneSms",
         callingVoid([](Apis& a, auto c) { a.update.sendBindPhoneSms("sid-0042", "bind", "138", c); }),
         "POST",
         "/p/bind/phone/sms",
         R"({"action":"bind","phone":"138"})",
         {{"JOV-Sid", "sid-0042"}},
         {"origin", "cookie"},
         false,
         "",
         "done"},
        {"bindPhone",
         callingVoid(
             [](Apis& a, auto c) { a.update.bindPhone("sid-0042", "bind", "138", "135790", "pw", c); }),
         "PUT",
         "/p/bind/phone",
         R"({"action":"bind","password":"pw","phone":"138","smscode":"135790"})",
         {{"JOV-Sid", "sid-0042"}},
         {"origin", "cookie"},
         false,
         "",
         "done"},
        {"bindEmail",
         callingVoid([](Apis& a, auto c) { a.update.bindEmail("sid-0042", "ann@example.test", nullptr, c); }),
         "POST",
         "/p/bind/email",
         R"({"email":"ann@example.test"})",
         {{"JOV-Sid", "sid-0042"}},
         {"origin", "cookie"},
         false,
         "",
         "done"},

        // The OAuth API: the token paths lie under the server's root.
        {"oauthRegister",
         calling<Session>([](Apis& a, auto c) { a.oauth.oauthRegister("t1", c); }),
         "POST",
         "/api/v3/app/oauth/register",
         R"({"ssid":"t1"})",
         {},
         kNoSession,
         true,
         kSession,
         kSessionSeen},
        {"getOAuthToken",
         calling<OAuthToken>([](Apis& a, auto c) { a.oauth.getOAuthToken("app 1", "k+1", "c/1", c); }),
         "GET",
         "/oauthapi/token?grant_type=authorization_code&appid=app%201&appkey=k%2b1&code=c%2f1",
         "",
         {},
         kNoSession,
         true,
         R"({"token":{"access_token":"at","refresh_token":"rt","expires_in":"3600"}})",
         "access=at refresh=rt expires=3600"},
        {"refreshOAuthToken",
         calling<OAuthToken>([](Apis& a, auto c) { a.oauth.refreshOAuthToken("app-1", "k1", "rt", c); }),
         "POST",
         "/oauthapi/token/refresh",
         R"({"appid":"app-1","appkey":"k1","refresh_token":"rt"})",
         {},
         kNoSession,
         true,
         R"({"access_token":"at2","expires_in":60})",
         "access=at2 refresh= expires=60"},
    };
    return rows;
}

class AccountRequestShapeTest : public ::testing::Test {
protected:
    AccountRequestShapeTest() {
        // The service has to know the application key pair before the first request, because the
        // shape test expects its check of the signature to report no failure.
        service_.addKeyPair(appAccessId_, appSecret_);
        NimbConfig::instance().setAccountContext(accountContext_);
    }
    // The destructor body runs before the members are destroyed, so the shared configuration lets
    // go of this fixture's server address while the service still exists. Without it the next test
    // would start with a context left over from this one.
    ~AccountRequestShapeTest() override {
        NimbConfig::instance().setAccountContext(std::weak_ptr<INimbAccountContext>());
    }

    // Works on its own copy of the text and returns it. Text without placeholders comes back
    // unchanged, so callers need not know which rows have them.
    std::string fill(std::string text) const {
        const auto replace = [&text](const std::string& what, const std::string& with) {
            // The search resumes behind the inserted text, so a replacement that happened to
            // contain the placeholder could not make the loop run for ever.
            for (size_t at = text.find(what); at != std::string::npos;
                 at = text.find(what, at + with.size())) {
                text.replace(at, what.size(), with);
            }
        };
        replace(kApp, service_.url());
        // The result must equal what the client puts in the path, so enciphering has to give the
        // same output for the same input. The placeholder stands for "sid-9" alone; a row that
        // uses {sid} must pass that id to its method.
        replace(kSid, test::StandInCipher::encipher("sid-9", appSecret_));
        return text;
    }

    // Routes answer whatever the current answer is, so rows may share a path.
    void answerOn(const std::string& method, const std::string& target) {
        // The route is registered without the query: "/api/v3/mine?attrs=profile" is cut at the
        // "?". When there is none, find gives npos and substr keeps the whole target. The query is
        // still checked, by the comparison of the full target in the shape test.
        service_.route(method, target.substr(0, target.find('?')), [this](const RecordedRequest&) {
            // The handler reads answer_ when a request arrives, possibly on a thread other than
            // the one calling setAnswer, so both take the lock. The copy that is returned is made
            // before the guard lets go.
            std::lock_guard<std::mutex> guard(answerLock_);
            return answer_;
        });
    }
    // Call this before the API method; a request that comes in earlier would receive the answer of
    // the previous row.
    void setAnswer(const StandInAnswer& answer) {
        std::lock_guard<std::mutex> guard(answerLock_);
        answer_ = answer;
    }

    // Declared first because accountContext_ below is built from its url().
    StandInService service_;
    test::TestDeployment deployment_{{{"tls/ca_bundle", test::TestCa::instance().caFile()}}};
    // The id and secret come from the deployment's defaults, and the override above does not touch
    // them. They serve both to register the pair with the service and to work out the expected
    // paths and Authorization header.
    std::string appAccessId_ = test::TestDeployment::defaults()["account/access_id"];
    std::string appSecret_ = test::TestDeployment::defaults()["account/secret_key"];
    // The configuration is given a weak pointer, as the reset in the destructor shows, so this
    // member is what keeps the context alive during the test.
    std::shared_ptr<FixedAccountServer> accountContext_ =
        std::make_shared<FixedAccountServer>(service_.url());
    std::mutex answerLock_;
    StandInAnswer answer_;
};

TEST_F(AccountRequestShapeTest, EveryMethodSendsItsShapeAndDeliversTheParsedAnswer) {
    // Guards against a row dropped by accident. Adding or removing a row means changing this
    // number and the breakdown beside it.
    ASSERT_EQ(shapes().size(), 38u) << "21 query, 5 provider, 9 update and 3 OAuth methods";
    for (const Shape& row : shapes()) {
        SCOPED_TRACE(row.name);
        // The filled target serves twice: without its query as the route, and in full as the
        // expected value.
        const std::string target = fill(row.target);
        answerOn(row.method, target);
        setAnswer(StandInAnswer::json(row.answer));
        // Earlier rows share the same service, so their requests have to go before the count of
        // one below can refer to this row.
        service_.clearRequests();
        Apis apis;
        Delivery delivery;
        // Holds the callback until the end of the row. Being declared after apis and delivery, it
        // is released before either of them.
        const std::shared_ptr<void> keep = row.call(apis, delivery);
        // Waiting comes first: once the callback has reported, the request has been made and the
        // records read below are complete for it.
        EXPECT_EQ(delivery.wait(), row.delivered);

        // An ASSERT because lastRequest has nothing to offer without a request. It also ends the
        // loop, so later rows are not run, whereas the EXPECT checks let the row continue.
        ASSERT_EQ(service_.requestCount(), 1u);
        const RecordedRequest request = service_.lastRequest();
        EXPECT_EQ(request.method, row.method);
        EXPECT_EQ(request.target, target);
        EXPECT_EQ(request.body, row.body);
        for (const auto& [name, value] : row.headers) {
            // Comparing the list of all values with a list of one demands that the header appears
            // exactly once, not merely that one of its values fits.
            EXPECT_EQ(request.headerValues(name), std::vector<std::string>{fill(value)}) << name;
        }
        for (const std::string& name : row.absent) {
            EXPECT_FALSE(request.hasHeader(name)) << name;
        }
        // These headers are expected on every request, including GET rows with an empty body.
        // Digest and date are checked for presence here, and their values are not compared.
        EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_FALSE(request.header("Content-MD5").empty());
        EXPECT_FALSE(request.header("Date").empty());
        EXPECT_EQ(request.checkFailure, "") << "signed with the application key pair";
        // With a start position of 0, rfind can match only at the very beginning, so this tests
        // the prefix: scheme, access id and colon. The signature behind it is covered by
        // checkFailure above.
        EXPECT_EQ(request.header("Authorization").rfind("JOV-2:" + appAccessId_ + ":", 0), 0u);

        const std::vector<RecordedPost> posts = apis.posts();
        // One call must make one post; the ASSERT also protects the front() calls that follow from
        // an empty vector.
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts.front().useIpList, row.addressList);
        EXPECT_EQ(posts.front().collectFlags, 0);
    }
}

// Answers the readers must take apart with care: members that may be absent, the addresses a
// method exists to return, the bound phone and e-mail, the upload token read leniently, and failures.
TEST_F(AccountRequestShapeTest, AnswersReachTheCallerAsTheirReadingSays) {
    const auto companyName = calling<std::string>([](Apis& a, auto c) { a.query.getCompanyName(1, c); });
    const auto bindEmail = calling<std::string>([](Apis& a, auto c) { a.query.getBindEmail("u", c); });
    const auto bindPhone = calling<std::string>([](Apis& a, auto c) { a.query.getBindPhone("u", c); });
    // Shares its result type with getCompanyName, but an absent or an empty url counts as a
    // failure here, where an absent name is delivered as empty text.
    const auto redirect =
        calling<std::string>([](Apis& a, auto c) { a.query.getSessionRedirectUrl("sid-9", "", c); });
    // Passes null for the optional texts. The cases below register the path and do not compare the
    // query, so they check how the answer is read, not how nulls are sent.
    const auto oauthUrl = calling<std::string>(
        [](Apis& a, auto c) { a.third.getOAuthUrl("qq", nullptr, nullptr, nullptr, nullptr, c); });
    // An absent phone or e-mail is left out of the map. One that is present must have a text as
    // its value: both {"value":5} and {} fail the whole answer.
    const auto phoneEmail = calling<std::map<std::string, std::string>>(
        [](Apis& a, auto c) { a.query.getBindPhoneEmail("u", c); });
    // Read leniently: the number 7 becomes "7", and a null uptoken gives empty text. The S3
    // reading of the same path is strict and fails when members are lacking.
    const auto upToken = calling<std::string>([](Apis& a, auto c) { a.query.getAvatarUpToken("u", c); });
    const auto s3 = calling<S3AuthInfo>([](Apis& a, auto c) { a.query.getAvatarS3AuthInfo("u", c); });
    const auto bound =
        calling<std::string>([](Apis& a, auto c) { a.third.oauthBind("s", "qq", "t", "at", "", c); });
    const auto avatar =
        calling<std::string>([](Apis& a, auto c) { a.update.updateAvatar("u", "k", 1, 1, 0, 0, c); });
    // Unlike the shape rows, each case sets the status as well, and several cases reuse one call
    // with different answers.
    const struct {
        const char* what;
        Call call;
        const char* method;
        const char* path;
        int status;
        const char* answer;
        // Failures read "failed", status, result code, message. In the 404 case that is "failed
        // 404 NoSuchCompany gone". When a 200 answer cannot be used the code is empty, which
        // leaves two spaces, and the answer itself stands as the message, with the access key
        // masked as "##" in the credentials case.
        const char* delivered;
    } cases[] = {
        {"no name", companyName, "GET", "/api/company/1", 200, "{}", "text="},
        {"no email", bindEmail, "GET", "/api/bind/u/email", 200, R"({"result":"ok"})", "text="},
        {"no phone", bindPhone, "GET", "/api/bind/u/phone", 200, R"({"phone":null})", "text="},
        {"no result", bound, "POST", "/api/v3/oauth/bind", 200, "{}", "text="},
        {"no pic", avatar, "POST", "/api/user/u/avatar", 200, "{}", "text="},
        {"redirect without url", redirect, "POST", "/api/session/redirect/{sid}", 200, R"({"result":"ok"})",
         R"(failed 200  {"result":"ok"})"},
        {"redirect with an empty url", redirect, "POST", "/api/session/redirect/{sid}", 200, R"({"url":""})",
         R"(failed 200  {"url":""})"},
        {"sign-in page without url", oauthUrl, "GET", "/api/v3/oauth/url", 200, "{}", "failed 200  {}"},
        {"sign-in page with url", oauthUrl, "GET", "/api/v3/oauth/url", 200,
         R"({"url":"https://s.example.test"})", "text=https://s.example.test"},
        {"neither phone nor email", phoneEmail, "GET", "/api/v3/bind/status", 200, "{}", "map:"},
        {"phone only", phoneEmail, "GET", "/api/v3/bind/status", 200, R"({"phone":{"value":"138"}})",
         "map: phone=138"},
        {"phone value not a text", phoneEmail, "GET", "/api/v3/bind/status", 200, R"({"phone":{"value":5}})",
         R"(failed 200  {"phone":{"value":5}})"},
        {"phone without value", phoneEmail, "GET", "/api/v3/bind/status", 200, R"({"phone":{}})",
         R"(failed 200  {"phone":{}})"},
        {"upload token as a number", upToken, "GET", "/api/user/u/avatar/uptoken", 200,
         R"({"uptoken":{"token":7}})", "text=7"},
        {"no upload token", upToken, "GET", "/api/user/u/avatar/uptoken", 200, R"({"uptoken":null})",
         "text="},
        {"upload credentials incomplete", s3, "GET", "/api/user/u/avatar/uptoken", 200,
         R"({"uptoken":{"accesskey":"ak"}})", R"(failed 200  {"uptoken":{"accesskey":"##"}})"},
        {"service error", companyName, "GET", "/api/company/1", 404,
         R"({"result":"NoSuchCompany","msg":"gone"})", "failed 404 NoSuchCompany gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The paths go through fill for the sake of the redirect cases, which contain {sid}.
        answerOn(c.method, fill(c.path));
        setAnswer(StandInAnswer::json(c.answer, c.status));
        Apis apis;
        Delivery delivery;
        const std::shared_ptr<void> keep = c.call(apis, delivery);
        EXPECT_EQ(delivery.wait(), c.delivered);
        // Exactly one report per call: a reader that delivered a value and then a failure as well
        // would be caught by this count if the second had come by then.
        EXPECT_EQ(delivery.count(), 1u);
    }
}

}  // namespace
}  // namespace pellora
