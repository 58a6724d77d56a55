/*
 * Feeds short JSON answers to the account records and checks the fields that come out. parse<T>
 * turns a literal into a record, while failureOf<T> gives the text of a failure, or an empty
 * string when the answer reads well. The tests run in any order; the one thing they share is the
 * constant kLoginUsers, read by a strict record and by a lenient one. Much of the checking is
 * about tolerance: which odd values become text, false or zero, and which stop the reading.
 */
#include "pellora/AccountVerify.h"
#include "pellora/LoginUserInfo.h"
#include "pellora/OAuthToken.h"
#include "pellora/Session.h"
#include "pellora/TwiceVerifyStatus.h"
#include "support/JsonFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace pellora {
namespace {

// A virtual function in either type, even just a destructor, stops this file from compiling.
static_assert(!std::is_polymorphic<Session>::value && !std::is_polymorphic<SessionExt>::value,
              "sessions are plain values");

using namespace test;

// The user id arrives as a JSON number but is held as text, and "TRUE" in quotes counts as a true
// flag. The two keys lie flat in the answer, yet are reached through getKeyPair().
TEST(SessionRecord, SignInAnswerGivesEveryField) {
    const Session session = parse<Session>(R"({
        "result": "ok",
        "jov_sid": "V02S4fQx0e7c1Rk",
        "userid": 203957741,
        "accessid": "AKID-7c1e",
        "secretkey": "c2EagyO6ZUrhjF==",
        "firstlogin": "TRUE",
        "token": "lt-90ab",
        "loginmode": "password"
    })");
    EXPECT_EQ(session.getJovSid(), "V02S4fQx0e7c1Rk");
    EXPECT_EQ(session.getUserId(), "203957741");
    EXPECT_EQ(session.getKeyPair().getAccessId(), "AKID-7c1e");
    EXPECT_EQ(session.getKeyPair().getSecretKey(), "c2EagyO6ZUrhjF==");
    EXPECT_TRUE(session.isFirstLogin());
    EXPECT_EQ(session.getLoginToken(), "lt-90ab");
}

TEST(SessionRecord, MissingKeysGiveAnEmptySession) {
    // Absent keys, null members and a root that is an array all end in the same empty session.
    // None of them is a failure, unlike an array given to OAuthToken.
    for (const char* json : {"{}", R"({"jov_sid": null, "userid": null, "firstlogin": null})", "[1, 2]"}) {
        SCOPED_TRACE(json);
        const Session session = parse<Session>(json);
        EXPECT_EQ(session.getJovSid(), "");
        EXPECT_EQ(session.getUserId(), "");
        EXPECT_EQ(session.getKeyPair().getAccessId(), "");
        EXPECT_EQ(session.getKeyPair().getSecretKey(), "");
        EXPECT_FALSE(session.isFirstLogin());
        EXPECT_EQ(session.getLoginToken(), "");
    }
}

TEST(SessionRecord, UserIdBeyondDoublePrecisionStaysExact) {
    // 2^53 + 1 is the first integer a double cannot hold.
    EXPECT_EQ(parse<Session>(R"({"userid": 9007199254740993})").getUserId(), "9007199254740993");
    // This is 2^63 - 1, the largest signed 64-bit value; a double would round it up to 2^63.
    EXPECT_EQ(parse<Session>(R"({"userid": 9223372036854775807})").getUserId(), "9223372036854775807");
    // An id that is already text must come through digit for digit as well.
    EXPECT_EQ(parse<Session>(R"({"userid": "9007199254740993"})").getUserId(), "9007199254740993");
}

// Only the bool true and the word "true", in upper or lower case, switch the flag on. Other
// values, the number 1 included, read as false and do not fail.
TEST(SessionRecord, FirstLoginIsLenient) {
    const struct {
        const char* value;
        bool expected;
    } cases[] = {
        {"true", true}, {"\"TRUE\"", true}, {"\"true\"", true}, {"false", false},
        {"1", false},   {"\"yes\"", false}, {"null", false},    {"{}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The value is pasted in as raw JSON, so string cases carry their own quotes: "\"TRUE\""
        // builds {"firstlogin": "TRUE"}, while "true" builds a bare bool.
        EXPECT_EQ(parse<Session>(std::string(R"({"firstlogin": )") + c.value + "}").isFirstLogin(),
                  c.expected);
    }
}

TEST(SessionRecord, ConstructorTakesAccessIdSecretKeySessionIdAndUserId) {
    // Four string arguments would compile in any order, so each has its own value and a swap shows
    // up in the getters.
    const Session session("access", "secret", "sid", "uid");
    EXPECT_EQ(session.getKeyPair().getAccessId(), "access");
    EXPECT_EQ(session.getKeyPair().getSecretKey(), "secret");
    EXPECT_EQ(session.getJovSid(), "sid");
    EXPECT_EQ(session.getUserId(), "uid");
    EXPECT_FALSE(session.isFirstLogin());
    EXPECT_EQ(session.getLoginToken(), "");

    const Session empty;
    EXPECT_EQ(empty.getJovSid(), "");
    EXPECT_EQ(empty.getKeyPair().getAccessId(), "");
    EXPECT_FALSE(empty.isFirstLogin());
}

// Copies are member by member: the records' special members are defaulted.
static_assert(std::is_copy_constructible<Session>::value && std::is_copy_assignable<Session>::value &&
                  std::is_copy_constructible<SessionExt>::value && std::is_copy_assignable<SessionExt>::value,
              "records are values");

TEST(SessionExtRecord, ReadsChangePasswordAndTheNestedSession) {
    const SessionExt ext = parse<SessionExt>(R"({
        "result": "ok",
        "changepwd": "True",
        "session": {"jov_sid": "sid-1", "userid": 42, "accessid": "ak", "secretkey": "sk", "token": "t"}
    })");
    // "True" is a third spelling of the flag, after the all-upper and all-lower forms used for
    // firstlogin.
    EXPECT_TRUE(ext.changepwd);
    EXPECT_EQ(ext.session.getJovSid(), "sid-1");
    EXPECT_EQ(ext.session.getUserId(), "42");
    EXPECT_EQ(ext.session.getKeyPair().getAccessId(), "ak");
    EXPECT_EQ(ext.session.getKeyPair().getSecretKey(), "sk");
    EXPECT_EQ(ext.session.getLoginToken(), "t");

    // The nested session is read from "session" only, never from the answer itself.
    const SessionExt bare = parse<SessionExt>(R"({"changepwd": true, "jov_sid": "outer"})");
    EXPECT_TRUE(bare.changepwd);
    EXPECT_EQ(bare.session.getJovSid(), "");

    // A null or numeric "session" leaves the nested record empty without failing the outer one,
    // and a changepwd of 1 is not taken for true.
    for (const char* json : {R"({"session": null})", R"({"session": 5})", R"({"changepwd": 1})"}) {
        SCOPED_TRACE(json);
        const SessionExt empty = parse<SessionExt>(json);
        EXPECT_FALSE(empty.changepwd);
        EXPECT_EQ(empty.session.getJovSid(), "");
    }
}

TEST(OAuthTokenRecord, ReadsWrappedAndBareAnswers) {
    // The same token in three shapes: inside "token", bare, and bare beside a null "token", which
    // counts as absent. The lifetime varies too: the text "3600", the integer 3600 and 3600.7,
    // which loses its fraction, must all give 3600.
    const char* answers[] = {
        R"({"result": "ok", "token": {"access_token": "x", "refresh_token": "r", "expires_in": "3600"}})",
        R"({"access_token": "x", "refresh_token": "r", "expires_in": 3600})",
        R"({"token": null, "access_token": "x", "refresh_token": "r", "expires_in": 3600.7})",
    };
    for (const char* json : answers) {
        SCOPED_TRACE(json);
        const OAuthToken token = parse<OAuthToken>(json);
        EXPECT_EQ(token.access_token, "x");
        EXPECT_EQ(token.refresh_token, "r");
        EXPECT_EQ(token.expires_in, 3600);
    }
    // A wrapper that is present wins over members beside it.
    EXPECT_EQ(
        parse<OAuthToken>(R"({"access_token": "outer", "token": {"access_token": "inner"}})").access_token,
        "inner");
    // Text that is no number gives 0, not a failure.
    EXPECT_EQ(parse<OAuthToken>(R"({"token": {"expires_in": "soon"}})").expires_in, 0);
}

// The root must be an object here; Session accepts an array and stays empty.
TEST(OAuthTokenRecord, AnswerThatIsNotAnObjectFails) {
    EXPECT_EQ(failureOf<OAuthToken>("[1]"), "must be json object or null!");
}

TEST(VerifyRecords, ReadTheVerificationId) {
    EXPECT_EQ(parse<AccountVerify>(R"({"result": "ok", "ssid": "ss-1"})").ssid, "ss-1");
    EXPECT_EQ(parse<SMSVerify>(R"({"result": "ok", "ssid": "ss-2"})").ssid, "ss-2");
    // A numeric id becomes text without passing through a double, which would end it in 992.
    EXPECT_EQ(parse<AccountVerify>(R"({"ssid": 9007199254740993})").ssid, "9007199254740993");
    EXPECT_EQ(parse<SMSVerify>(R"({"ssid": null})").ssid, "");
    EXPECT_EQ(parse<AccountVerify>("{}").ssid, "");

    // OauthVerify is filled by hand, and the test covers just its copy.
    OauthVerify oauth;
    oauth.ssid = "o";
    OauthVerify copy(oauth);
    EXPECT_EQ(copy.ssid, "o");
}

// The two accounts differ on purpose: the first has a numeric id of 2^53 + 1, the second a quoted
// id, an empty company and a null avatar. need_register is false, so LoginUsersInfo has to read
// the list.
const char* const kLoginUsers = R"({
    "result": "ok",
    "need_register": false,
    "login_users": [
        {"userid": 9007199254740993, "account": "li@example.com", "nickname": "Li",
         "company_name": "Acme", "avatar_url": "https://img.example.com/a.png"},
        {"userid": "88", "account": "wang", "nickname": "Wang", "company_name": "", "avatar_url": null}
    ]
})";

TEST(LoginUsersInfoRecord, ReadsEveryAccount) {
    const LoginUsersInfo info = parse<LoginUsersInfo>(kLoginUsers);
    EXPECT_FALSE(info.need_register);
    // The assertion ends the test on a wrong count, before the elements are indexed.
    ASSERT_EQ(info.login_users.size(), 2u);
    const LoginUserInfo& first = info.login_users[0];
    EXPECT_EQ(first.userid, "9007199254740993");
    EXPECT_EQ(first.account, "li@example.com");
    EXPECT_EQ(first.nickname, "Li");
    EXPECT_EQ(first.company_name, "Acme");
    EXPECT_EQ(first.avatar_url, "https://img.example.com/a.png");
    EXPECT_EQ(info.login_users[1].userid, "88");
    EXPECT_EQ(info.login_users[1].avatar_url, "");
}

// need_register decides whether the list matters. When true, "login_users" is ignored, so 3 or
// [{}] still gives no users. Otherwise the list must be there: absent or null fails as a missing
// key, and another type fails as not an array. The number 1 is not true, so [{}, 5] is read and
// yields two users, one for the element that is no object.
TEST(LoginUsersInfoRecord, UsersAreRequiredUnlessTheLoginMustRegister) {
    const struct {
        const char* json;
        const char* failure;
        bool needRegister;
        std::size_t users;
    } cases[] = {
        {R"({"need_register": true})", "", true, 0},
        {R"({"need_register": "TRUE", "login_users": 3})", "", true, 0},
        {R"({"need_register": true, "login_users": [{}]})", "", true, 0},
        {R"({"need_register": false, "login_users": []})", "", false, 0},
        {R"({"need_register": 1, "login_users": [{}, 5]})", "", false, 2},
        {R"({"need_register": false})", "json object don't has the key!", false, 0},
        {R"({})", "json object don't has the key!", false, 0},
        {R"({"login_users": null})", "json object don't has the key!", false, 0},
        {R"({"need_register": false, "login_users": {}})", "json is not a array.", false, 0},
        {R"({"need_register": false, "login_users": "x"})", "json is not a array.", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        ASSERT_EQ(failureOf<LoginUsersInfo>(c.json), c.failure);
        // The last two columns count only in rows that expect success; a failing row has no record
        // to compare.
        if (*c.failure == '\0') {
            const LoginUsersInfo info = parse<LoginUsersInfo>(c.json);
            EXPECT_EQ(info.need_register, c.needRegister);
            EXPECT_EQ(info.login_users.size(), c.users);
        }
    }
}

// This record reads the same answer with looser rules: the flag stays as text, so false becomes
// "false" and 1 becomes "1". A list that is missing, null or no array gives no users, where
// LoginUsersInfo would fail.
TEST(AuthedUsersRecord, KeepsNeedRegisterAsTextAndReadsUsersLeniently) {
    const AuthedUsers users = parse<AuthedUsers>(kLoginUsers);
    EXPECT_EQ(users.need_register, "false");
    ASSERT_EQ(users.login_users.size(), 2u);
    EXPECT_EQ(users.login_users[0].userid, "9007199254740993");
    EXPECT_EQ(users.login_users[0].company_name, "Acme");
    EXPECT_EQ(users.login_users[1].nickname, "Wang");

    const struct {
        const char* json;
        const char* needRegister;
    } cases[] = {
        {R"({"need_register": true, "login_users": 3})", "true"},
        {R"({"need_register": 1})", "1"},
        {R"({"need_register": "no", "login_users": null})", "no"},
        {R"({"login_users": {}})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const AuthedUsers none = parse<AuthedUsers>(c.json);
        EXPECT_EQ(none.need_register, c.needRegister);
        EXPECT_TRUE(none.login_users.empty());
    }
}

TEST(AuthedUserInfoRecord, ReadsTheSecondCheck) {
    const AuthedUserInfo info = parse<AuthedUserInfo>(
        R"({"result": "ok", "phone": "138****0000", "double_check_types": "sms,wechat", "auth_type_avaliable": true})");
    EXPECT_EQ(info.phone, "138****0000");
    EXPECT_EQ(info.double_check_types, "sms,wechat");
    EXPECT_TRUE(info.auth_type_avaliable);
    // A word other than true reads as false and raises no failure.
    EXPECT_FALSE(parse<AuthedUserInfo>(R"({"auth_type_avaliable": "maybe"})").auth_type_avaliable);
}

// These fields hold text whatever type was sent: 77 becomes "77", true becomes "true" and 0
// becomes "0". Code comparing them must expect the words, not bools or numbers.
TEST(AccountStatusRecords, ReadTheirTexts) {
    const TwiceVerifyStatus status = parse<TwiceVerifyStatus>(
        R"({"userid": 77, "twice_verify_status": "on", "qq_verify_status": "off", "wechat_verify_status": true})");
    EXPECT_EQ(status.userid, "77");
    EXPECT_EQ(status.twice_verify_status, "on");
    EXPECT_EQ(status.qq_verify_status, "off");
    EXPECT_EQ(status.wechat_verify_status, "true");

    EXPECT_EQ(parse<WechatRemminde>(R"({"result": "ok", "open": "1"})").open, "1");
    EXPECT_EQ(parse<WechatRemminde>(R"({"open": 0})").open, "0");

    const UnRegisterInfo unregistered = parse<UnRegisterInfo>(
        R"({"nickname": "N", "avatar": "https://img.example.com/n.png", "auth_type": "qq"})");
    EXPECT_EQ(unregistered.nickname, "N");
    EXPECT_EQ(unregistered.avatar, "https://img.example.com/n.png");
    EXPECT_EQ(unregistered.auth_type, "qq");
}

}  // namespace
}  // namespace pellora
