// How the account clients treat optional and edge values, on requests that are built but never
// sent: empty texts and null pointers are left out, a non-null empty text is sent, flags and numbers
// are always sent, and writes to an empty id are refused before anything is built.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "api/AccountOAuthApi.h"
#include "api/AccountQueryApi.h"
#include "api/AccountThirdApi.h"
#include "api/AccountUpdateApi.h"
#include "core/transport/NimbException.h"
#include "support/RecordingApi.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

// Expected URLs are this prefix plus a row's target, so it must equal the account server that
// TestDeployment configures.
constexpr char kServer[] = "https://account.pellora.test";
// An API object whose requests are built and kept, never sent.
template <typename Api>
struct Held : test::RecordingApi<Api> {
    Held() : test::RecordingApi<Api>(test::RecordingApi<Api>::Mode::kHold) {}
};

// One recording client of each kind, so that a case may call whichever it needs while only() looks
// through all four.
struct HeldApis {
    Held<AccountQueryApi> query;
    Held<AccountThirdApi> third;
    Held<AccountUpdateApi> update;
    Held<AccountOAuthApi> oauth;

    // The one request the call built, or an empty one.
    test::RecordedPost only() const {
        // The braced list holds copies of the four results and lives as long as all does, so the
        // loop reads valid data even when posts() returns temporaries. It compiles only while the
        // four calls return the same type.
        const auto all = {query.posts(), third.posts(), update.posts(), oauth.posts()};
        test::RecordedPost found;
        size_t count = 0;
        for (const auto& some : all) {
            count += some.size();
            if (!some.empty()) {
                found = some.back();
            }
        }
        // No request and more than one both give an empty record. A call that built one request in
        // query and one in third makes count 2, so found is dropped and the row's method check
        // fails.
        return count == 1 ? found : test::RecordedPost();
    }
};

// No callback: held requests are never answered.
template <typename T>
std::weak_ptr<INimbCallback<T>> none() {
    // There is no argument to deduce T from, so each case spells out the result type, which must
    // fit the callback parameter of the method it calls.
    return {};
}
std::weak_ptr<INimbCallbackVoid> noneVoid() {
    return {};
}

TEST(AccountOptionalValuesTest, EmptyAndNullValuesAreLeftOutAndEverythingElseIsSent) {
    // Stands for a text that is not given, next to "" for one that is given but empty. The lambdas
    // capture it by reference, which holds because they run inside this test's scope.
    const char* const null = nullptr;
    // Whole strings are compared, so the order of members counts too: query members stand in the
    // order shown, and JSON keys are sorted by name, as in height, userid, width, x, y.
    const struct {
        const char* what;
        std::function<void(HeldApis&)> call;
        const char* method;
        const char* target;
        const char* body;
    } cases[] = {
        {"sign-in page with the user type alone",
         [&](HeldApis& a) { a.third.getOAuthUrl("qq", null, null, null, null, none<std::string>()); }, "GET",
         "/api/v3/oauth/url?keeponline=1&lt=applogin&utype=qq", ""},
        {"sign-in page: an empty user type is still named",
         [&](HeldApis& a) { a.third.getOAuthUrl("", null, null, null, null, none<std::string>()); }, "GET",
         "/api/v3/oauth/url?keeponline=1&lt=applogin&utype=", ""},
        {"sign-in page: non-null empty texts are sent",
         [](HeldApis& a) { a.third.getOAuthUrl("qq", "", "", "", "", none<std::string>()); }, "GET",
         "/api/v3/oauth/url?keeponline=1&lt=applogin&utype=qq&action=&cb=&ssid=&from=", ""},
        {"sign-in page: a user type cannot add query members",
         [&](HeldApis& a) {
             // The & and # of the user type must come out as %26 and %23. Unescaped, the & would
             // start a second cb member ahead of the real one and the # would end the query there.
             // Dots become %2e, while an = inside a value stays as it is.
             a.third.getOAuthUrl("qq&cb=https://evil.example.test/#", null, "https://ok.example.test/?a=1",
                                 null, null, none<std::string>());
         },
         "GET",
         "/api/v3/oauth/url?keeponline=1&lt=applogin&utype=qq%26cb=https%3a%2f%2fevil%2eexample%2etest%2f%23"
         "&cb=https%3a%2f%2fok%2eexample%2etest%2f%3fa=1",
         ""},
        {"with_comes_from false is sent",
         [](HeldApis& a) { a.query.getUserInfo("u", false, none<UserInfo>()); }, "GET",
         "/api/user/u?with_comes_from=false", ""},
        {"checkAuth sends a JSON boolean",
         [](HeldApis& a) { a.query.checkAuth("s", true, none<UserInfo>()); }, "POST", "/p/auth/check",
         R"({"with_comes_from":true})"},
        {"checkBind: one '?' right after the path",
         [](HeldApis& a) { a.query.checkBind("email", "a@b", none<GetByPhoneEmail>()); }, "GET",
         "/api/v3/bind/check?type=email&value=a%40b", ""},
        {"checkBind: an empty type is left out",
         [](HeldApis& a) { a.query.checkBind("", "138", none<GetByPhoneEmail>()); }, "GET",
         "/api/v3/bind/check?value=138", ""},
        {"unregistered info without a ticket has no query",
         [](HeldApis& a) { a.query.getUnRegisterInfo("", none<UnRegisterInfo>()); }, "GET",
         "/api/v3/oauth/unregister/info", ""},
        {"authorised users without a ticket have no query",
         [](HeldApis& a) { a.query.getAuthedUsers("", none<AuthedUsers>()); }, "GET", "/api/v3/authed/users",
         ""},
        {"bound phone and e-mail always name the user",
         [](HeldApis& a) { a.query.getBindPhoneEmail("", none<std::map<std::string, std::string>>()); },
         "GET", "/api/v3/bind/status?userid=", ""},
        {"a negative company id keeps its sign",
         [](HeldApis& a) { a.query.getCompanyName(-12, none<std::string>()); }, "GET", "/api/company/-12",
         ""},
        {"redirect without cb sends no body",
         [](HeldApis& a) { a.query.getSessionRedirectUrl("s", "", none<std::string>()); }, "POST", nullptr,
         ""},
        {"skip_register is always a JSON boolean",
         [](HeldApis& a) { a.third.oauthMobileLogin("", "", "", "", "", true, none<Session>()); }, "POST",
         "/api/v3/oauth/mobile", R"({"skip_register":true})"},
        {"nickname: null pointers left out, empty text sent",
         [&](HeldApis& a) { a.third.oauthNickname("", "", "", "", null, null, noneVoid()); }, "POST",
         "/api/v3/oauth/nickname", R"({"thirdid":""})"},
        {"avatar numbers are sent when 0, an empty key is left out",
         [](HeldApis& a) { a.update.updateAvatar("u", "", 0, 0, 0, 0, none<std::string>()); }, "POST",
         "/api/user/u/avatar", R"({"height":0,"userid":"u","width":0,"x":0,"y":0})"},
        {"birth time -1", [](HeldApis& a) { a.update.updateBirthTime("s", -1, noneVoid()); }, "POST",
         "/api/v3/mine", R"({"birth_time":-1})"},
        {"birth time 2147483647", [](HeldApis& a) { a.update.updateBirthTime("s", INT_MAX, noneVoid()); },
         "POST", "/api/v3/mine", R"({"birth_time":2147483647})"},
        {"birth time 0", [](HeldApis& a) { a.update.updateBirthTime("", 0, noneVoid()); }, "POST",
         "/api/v3/mine", R"({"birth_time":0})"},
        {"contact: empty texts left out",
         [](HeldApis& a) { a.update.updateContact("s", "", "100000", "", "", noneVoid()); }, "POST",
         "/api/v3/mine", R"({"postal":"100000"})"},
        {"bindPhone without a password",
         [&](HeldApis& a) { a.update.bindPhone("s", "bind", "138", "1", null, noneVoid()); }, "PUT",
         "/p/bind/phone", R"({"action":"bind","phone":"138","smscode":"1"})"},
        {"bindEmail with an empty password", [](HeldApis& a) { a.update.bindEmail("s", "", "", noneVoid()); },
         "POST", "/p/bind/email", R"({"password":""})"},
        {"token: grant type first, an empty application key left out",
         [](HeldApis& a) { a.oauth.getOAuthToken("app", "", "c", none<OAuthToken>()); }, "GET",
         "/oauthapi/token?grant_type=authorization_code&appid=app&code=c", ""},
        {"token: nothing given but the grant type",
         [](HeldApis& a) { a.oauth.getOAuthToken("", "", "", none<OAuthToken>()); }, "GET",
         "/oauthapi/token?grant_type=authorization_code", ""},
        {"refresh: empty texts left out",
         [](HeldApis& a) { a.oauth.refreshOAuthToken("", "", "rt", none<OAuthToken>()); }, "POST",
         "/oauthapi/token/refresh", R"({"refresh_token":"rt"})"},
        {"exchange without a token reads the bare path",
         [](HeldApis& a) { a.third.exchangeSession("", none<Session>()); }, "GET", "/api/session/exchange",
         ""},
    };
    test::TestDeployment deployment;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // New clients for each row, because only() counts what they have built over their whole
        // life: with shared ones the second row would find two requests and get an empty record.
        HeldApis apis;
        c.call(apis);
        const test::RecordedPost post = apis.only();
        // An empty record from only() shows here, since every row names a method. The body check
        // alone would pass it for the rows that expect no body.
        EXPECT_EQ(post.method, c.method);
        // A null target, as in the redirect row, leaves the URL unchecked. The test for null has
        // to stay: appending a null pointer to a std::string is undefined.
        if (c.target != nullptr) {
            EXPECT_EQ(post.url, std::string(kServer) + c.target);
        }
        EXPECT_EQ(post.body, c.body);
    }
}

TEST(AccountOptionalValuesTest, WritesNamingAnEmptyIdAreRefusedBeforeSending) {
    const std::function<void(HeldApis&)> refused[] = {
        [](HeldApis& a) { a.update.updateAvatar("", "k", 1, 1, 0, 0, none<std::string>()); },
        [](HeldApis& a) { a.query.forkSession("", none<Session>()); },
        [](HeldApis& a) {
            // The redirect target is filled in, so the empty session id is the one thing left to
            // refuse. An empty target by itself is accepted, as the redirect row of the test above
            // shows.
            a.query.getSessionRedirectUrl("", "https://dovi.example.test/", none<std::string>());
        },
    };
    test::TestDeployment deployment;
    // Shared by all three calls, so that one look after the loop covers what any of them may have
    // left behind.
    HeldApis apis;
    for (const auto& call : refused) {
        EXPECT_THROW(call(apis), NimbException);
    }
    EXPECT_EQ(apis.only().method, "") << "nothing was built";
    // Reads of an empty session name the session enciphered all the same: one block of padding.
    apis.query.getSession("", none<Session>());
    // This also confirms the refusals: had one of them left a request, the count would now be at
    // least 2, only() would give an empty record, and its url of length 0 would fail here. The
    // enciphered text is checked by its presence, not its value.
    EXPECT_GT(apis.only().url.size(), std::string(kServer).size() + std::string("/api/session/").size());
}

}  // namespace
}  // namespace pellora
