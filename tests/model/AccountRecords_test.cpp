/*
 * Checks how the account records turn JSON answers into fields: which members may be missing,
 * which numbers and texts are converted, and which input throws. A test hands a literal to parse
 * and compares fields, or to failureOf and compares the exception text. Strict reads report a
 * missing or null key, a value that is not text, or a value that does not convert to int64;
 * lenient reads fall back to empty text, 0 or false. Records whose data may sit in a wrapper
 * member are read wrapped, bare and with a null wrapper. The tests share nothing but constant
 * text, so they can run in any order.
 */
#include "core/json/JsonQtDocument.h"
#include "model/AccountTags.h"
#include "pellora/AccountBindStatus.h"
#include "pellora/NoticeConfig.h"
#include "pellora/S3AuthInfo.h"
#include "pellora/UserInfo.h"
#include "pellora/UserProfile.h"
#include "pellora/VipInfo.h"
#include "support/JsonFixtures.h"

#include <gtest/gtest.h>

#include <exception>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace pellora {
namespace {

// Giving SpaceInfo a text field or a hand-written copy or destructor stops the build here, not in
// a test run.
static_assert(std::is_trivially_copyable<SpaceInfo>::value &&
                  std::is_trivially_destructible<SpaceInfo>::value,
              "all-number records stay trivial");
// With no default constructor, a half-filled credential cannot be declared and filled in later;
// code such as a vector resize that needs empty elements will not compile either.
static_assert(!std::is_default_constructible<S3AuthInfo>::value,
              "avatar credentials are only built complete");

using namespace test;

// The two ids are 2^53 + 1 and 2^53 + 3, which a double cannot hold: a detour through floating
// point would turn 9007199254740993 into 9007199254740992. The inner "result" is a decoy that must
// not reach the record, and postal and departmentid are numbers here although the record keeps
// them as text.
const char* const kUserAnswer = R"({
    "result": "ok",
    "user": {
        "result": "inner",
        "userid": 9007199254740993,
        "account": "li@example.com",
        "email": "li@example.com",
        "companyid": 9007199254740995,
        "phonenumber": "13800000000",
        "status": "active",
        "firstname": "Lei",
        "lastname": "Li",
        "nickname": "lilei",
        "country": "CN",
        "province": "Guangdong",
        "city": "Zhuhai",
        "address": "1 Road",
        "postal": 519000,
        "regtime": 1500000000,
        "pic": "https://img.example.com/p.png",
        "sex": "male",
        "role": "admin",
        "comes_from": "web",
        "departmentid": 12,
        "loginmode": "password"
    }
})";

// UserInfo takes its fields from two levels: result from the outer object, the rest from "user".
// Each field has its own expectation, so a swapped key shows up by name.
TEST(UserInfoRecord, ReadsResultFromTheAnswerAndTheRestFromUser) {
    const UserInfo user = parse<UserInfo>(kUserAnswer);
    EXPECT_EQ(user.result, "ok");
    // The answer holds a bare number, while the record stores digits as text; all sixteen digits
    // must survive the conversion.
    EXPECT_EQ(user.userid, "9007199254740993");
    EXPECT_EQ(user.account, "li@example.com");
    EXPECT_EQ(user.email, "li@example.com");
    // Same precision check for a field that stays an integer; the LL suffix keeps the literal 64
    // bits wide on every platform.
    EXPECT_EQ(user.companyid, 9007199254740995LL);
    EXPECT_EQ(user.phonenumber, "13800000000");
    EXPECT_EQ(user.status, "active");
    EXPECT_EQ(user.firstname, "Lei");
    EXPECT_EQ(user.lastname, "Li");
    EXPECT_EQ(user.nickname, "lilei");
    EXPECT_EQ(user.country, "CN");
    EXPECT_EQ(user.province, "Guangdong");
    EXPECT_EQ(user.city, "Zhuhai");
    EXPECT_EQ(user.address, "1 Road");
    // A JSON number read into a text field: 519000 becomes "519000".
    EXPECT_EQ(user.postal, "519000");
    EXPECT_EQ(user.regtime, 1500000000);
    EXPECT_EQ(user.pic, "https://img.example.com/p.png");
    EXPECT_EQ(user.sex, "male");
    EXPECT_EQ(user.role, "admin");
    EXPECT_EQ(user.comes_from, "web");
    EXPECT_EQ(user.departmentid, "12");
    EXPECT_EQ(user.loginmode, "password");
}

TEST(UserInfoRecord, ReadsBareAndWrappedAnswers) {
    // The rows cover a wrapped answer, a bare one, and a null "user", which counts as absent so
    // the outer object is read. In the fourth row a present "user" wins over the outer nickname,
    // the missing result gives "", and the text "1.5" gives companyid 0 instead of an error. In
    // the last, the number 0 becomes the text "0" and true becomes 1.
    const struct {
        const char* json;
        const char* result;
        const char* nickname;
        long long companyid;
    } cases[] = {
        {R"({"result": "ok", "user": {"nickname": "n", "companyid": "12"}})", "ok", "n", 12},
        {R"({"result": "ok", "nickname": "n", "companyid": 12})", "ok", "n", 12},
        {R"({"result": "ok", "user": null, "nickname": "n"})", "ok", "n", 0},
        {R"({"user": {"nickname": "n", "companyid": "1.5"}, "nickname": "outer"})", "", "n", 0},
        {R"({"result": 0, "user": {"companyid": true}})", "0", "", 1},
    };
    for (const auto& c : cases) {
        // Adds the input text to a failure message, since all rows share the same EXPECT lines.
        SCOPED_TRACE(c.json);
        const UserInfo user = parse<UserInfo>(c.json);
        EXPECT_EQ(user.result, c.result);
        EXPECT_EQ(user.nickname, c.nickname);
        EXPECT_EQ(user.companyid, c.companyid);
    }
    // Lenient fields do not make the whole answer lenient: a root that is an array throws before a
    // field is read.
    EXPECT_EQ(failureOf<UserInfo>("[]"), "must be json object or null!");
}

// UserProfile gathers its fields from three levels: the answer itself, "extends" for loginmode,
// and "extends.profile" for the contact, birth and job fields. Unlike UserInfo, it finds its role
// as a list.
TEST(UserProfileRecord, ReadsTheAnswerItsExtendsAndProfile) {
    const UserProfile profile = parse<UserProfile>(R"({
        "userid": "203957741",
        "email": "li@example.com",
        "companyid": 9007199254740993,
        "phonenumber": "13800000000",
        "status": "active",
        "firstname": "Lei",
        "lastname": "Li",
        "nickname": "lilei",
        "country": "CN",
        "city": "Zhuhai",
        "province": "Guangdong",
        "address": "1 Road",
        "postal": "519000",
        "regtime": "1500000000",
        "role": ["admin", "member"],
        "pic": "https://img.example.com/p.png",
        "sex": "male",
        "contact_phone": "outer",
        "extends": {
            "loginmode": "sms",
            "profile": {
                "contact_phone": "0756-1234567",
                "contact_name": "Han",
                "birth_time": 631152000,
                "job_title": "Engineer",
                "job": "IT",
                "hobbies": ["chess", 7]
            }
        }
    })");
    EXPECT_EQ(profile.userid, "203957741");
    EXPECT_EQ(profile.email, "li@example.com");
    // Again 2^53 + 1, so a read through double would be off by one.
    EXPECT_EQ(profile.companyid, 9007199254740993LL);
    EXPECT_EQ(profile.phonenumber, "13800000000");
    EXPECT_EQ(profile.status, "active");
    EXPECT_EQ(profile.firstname, "Lei");
    EXPECT_EQ(profile.lastname, "Li");
    EXPECT_EQ(profile.nickname, "lilei");
    EXPECT_EQ(profile.country, "CN");
    EXPECT_EQ(profile.city, "Zhuhai");
    EXPECT_EQ(profile.province, "Guangdong");
    EXPECT_EQ(profile.address, "1 Road");
    EXPECT_EQ(profile.postal, "519000");
    // The answer also has a top-level contact_phone of "outer"; getting the inner number shows
    // that the field is read from the profile level.
    EXPECT_EQ(profile.contact_phone, "0756-1234567");
    EXPECT_EQ(profile.contact_name, "Han");
    // Sent as text in this answer and as a number in the UserInfo one; both give the same integer.
    EXPECT_EQ(profile.regtime, 1500000000);
    EXPECT_EQ(profile.role, (std::vector<std::string>{"admin", "member"}));
    EXPECT_EQ(profile.loginmode, "sms");
    EXPECT_EQ(profile.pic, "https://img.example.com/p.png");
    EXPECT_EQ(profile.sex, "male");
    EXPECT_EQ(profile.birth_time, 631152000);
    EXPECT_EQ(profile.job_title, "Engineer");
    EXPECT_EQ(profile.job, "IT");
    // List elements are converted like lenient text fields, so the number 7 becomes "7" and is not
    // dropped.
    EXPECT_EQ(profile.hobbies, (std::vector<std::string>{"chess", "7"}));
}

// A missing inner level is not an error. With "extends" but no "profile", loginmode is still read
// and the profile fields keep their empty values.
TEST(UserProfileRecord, ExtendsAndProfileMayBeMissing) {
    const UserProfile modeOnly = parse<UserProfile>(R"({"extends": {"loginmode": "m"}, "role": ["a", 2]})");
    EXPECT_EQ(modeOnly.loginmode, "m");
    // The list is converted element by element: the text "a" stays and the number 2 becomes "2".
    EXPECT_EQ(modeOnly.role, (std::vector<std::string>{"a", "2"}));
    EXPECT_EQ(modeOnly.contact_phone, "");
    EXPECT_EQ(modeOnly.job, "");
    EXPECT_EQ(modeOnly.birth_time, 0);
    EXPECT_TRUE(modeOnly.hobbies.empty());

    // Three ways to have no profile: a null "extends", an empty answer, and a "profile" that is
    // the number 5. The last also sends role as plain text, which gives an empty list, not a list
    // of one.
    for (const char* json : {R"({"extends": null})", "{}", R"({"extends": {"profile": 5}, "role": "a"})"}) {
        SCOPED_TRACE(json);
        const UserProfile empty = parse<UserProfile>(json);
        EXPECT_EQ(empty.loginmode, "");
        EXPECT_EQ(empty.job_title, "");
        EXPECT_TRUE(empty.role.empty());
    }
}

// The two levels differ in strictness: a "profile" of the wrong type is ignored, but an "extends"
// that is text or an array fails the whole record. Null is still accepted, as the test above
// shows.
TEST(UserProfileRecord, ExtendsThatIsNotAnObjectFails) {
    EXPECT_EQ(failureOf<UserProfile>(R"({"extends": "x"})"), "must be json object or null!");
    EXPECT_EQ(failureOf<UserProfile>(R"({"extends": [1]})"), "must be json object or null!");
}

// Each binding is a small object of its own. Email and phone take its "value", the four other
// accounts its "nickname", and email_checked comes from the "status" inside "email".
TEST(AccountBindStatusRecord, ReadsEveryBinding) {
    const AccountBindStatus status = parse<AccountBindStatus>(R"({
        "result": "ok",
        "email": {"value": "li@example.com", "status": "checked"},
        "phone": {"value": 13800000000},
        "qq": {"nickname": "qq-li"},
        "sina": {"nickname": "sina-li"},
        "wechat": {"nickname": "wx-li"},
        "xiaomi": {"nickname": "mi-li"}
    })");
    EXPECT_EQ(status.email, "li@example.com");
    // The phone value is a number in the answer; 13800000000 does not fit in 32 bits, so a
    // narrower read would change the digits.
    EXPECT_EQ(status.phone, "13800000000");
    EXPECT_EQ(status.qq_nickname, "qq-li");
    EXPECT_EQ(status.sina_nickname, "sina-li");
    EXPECT_EQ(status.wechat_nickname, "wx-li");
    EXPECT_EQ(status.xiaomi_nickname, "mi-li");
    EXPECT_TRUE(status.email_checked);
}

// The comparison is case-sensitive and on the whole text: "Checked" and "unchecked" both leave the
// flag false, as does a missing status.
TEST(AccountBindStatusRecord, EmailIsCheckedOnlyByTheExactText) {
    // The last row puts "checked" beside a null "email": a status at the outer level must not mark
    // the address as checked.
    const struct {
        const char* json;
        bool checked;
    } cases[] = {
        {R"({"email": {"value": "e", "status": "checked"}})", true},
        {R"({"email": {"value": "e", "status": "Checked"}})", false},
        {R"({"email": {"value": "e", "status": "unchecked"}})", false},
        {R"({"email": {"value": "e"}})", false},
        {R"({"email": null, "status": "checked"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const AccountBindStatus status = parse<AccountBindStatus>(c.json);
        EXPECT_EQ(status.email_checked, c.checked);
        // None of the rows has a phone or another account, so these also check that absent
        // bindings give empty text and not an error.
        EXPECT_EQ(status.phone, "");
        EXPECT_EQ(status.qq_nickname, "");
        EXPECT_EQ(status.xiaomi_nickname, "");
    }
    EXPECT_EQ(parse<AccountBindStatus>(R"({"email": {"value": "e", "status": "checked"}})").email, "e");
    // A binding that is plain text or an array is treated as having no nickname; the failure in
    // the next line is kept for a root that is not an object.
    EXPECT_EQ(parse<AccountBindStatus>(R"({"qq": "plain", "sina": []})").qq_nickname, "");
    EXPECT_EQ(failureOf<AccountBindStatus>("[]"), "must be json object or null!");
}

// PhoneEmail is a tag that fills a caller's map in place of returning a record, so parse and
// failureOf do not fit and the test drives the document itself. The map gets an entry for each
// binding the answer holds, keyed "phone" or "email".
TEST(PhoneEmailTag, ReadsTheBoundValues) {
    // An empty failure text means the read must succeed. Both bindings may be missing, which gives
    // an empty map, but one that is present must be an object with a text "value": the number 5 is
    // refused, not converted to "5".
    const struct {
        const char* json;
        const char* failure;
        std::map<std::string, std::string> entries;
    } cases[] = {
        {R"({"phone": {"value": "123"}})", "", {{"phone", "123"}}},
        {R"({"result": "ok", "phone": {"value": "1"}, "email": {"value": "e@x"}})",
         "",
         {{"phone", "1"}, {"email", "e@x"}}},
        {R"({"result": "ok"})", "", {}},
        {R"({"email": {"value": 5}})", "json value is not a string.", {}},
        {R"({"phone": {}})", "json object don't has the key!", {}},
        // A member that is present counts, even when it is null.
        {R"({"phone": null})", "json object don't has the key!", {}},
        {R"({"phone": "123"})", "must be json object or null!", {}},
        {R"([])", "must be json object or null!", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        JsonQtDocument doc;
        // ASSERT ends the test if the literal is not valid JSON; reading the root after a failed
        // parse would tell nothing about the tag.
        ASSERT_TRUE(doc.parse(std::string(c.json)));
        // A new map for each row, so entries from an earlier row cannot satisfy a later one.
        std::map<std::string, std::string> out;
        std::string failure;
        try {
            // The exception is caught and its text kept, so success and failure can be compared in
            // one place below.
            PhoneEmail::fromJsonObject(doc.root(), out);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        EXPECT_EQ(failure, c.failure);
        // The map is compared after success alone; what it holds after an exception is
        // deliberately left open by this test.
        if (failure.empty()) {
            EXPECT_EQ(out, c.entries);
        }
    }
}

// Both fields are strict text here, in contrast to UserInfo, where a numeric userid is converted.
TEST(GetByPhoneEmailRecord, BothTextsAreRequired) {
    const GetByPhoneEmail found = parse<GetByPhoneEmail>(R"({"result": "ok", "userid": "203957741"})");
    EXPECT_EQ(found.userid, "203957741");
    EXPECT_EQ(found.result, "ok");

    // A null member reports the same message as a missing one. The number 203957741 and the
    // boolean true are present but of the wrong type, so they give the other message.
    const struct {
        const char* json;
        const char* failure;
    } cases[] = {
        {R"({"result": "ok"})", "json object don't has the key!"},
        {R"({"userid": null, "result": "ok"})", "json object don't has the key!"},
        {R"({"userid": 203957741, "result": "ok"})", "json value is not a string."},
        {R"({"userid": "1"})", "json object don't has the key!"},
        {R"({"userid": "1", "result": true})", "json value is not a string."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(failureOf<GetByPhoneEmail>(c.json), c.failure);
    }
}

// Texts are accepted for the other types: "TRUE" in capitals gives true and "3" gives 3.
TEST(IdentifyStatusRecord, ReadsLeniently) {
    const IdentifyStatus status = parse<IdentifyStatus>(
        R"({"idnumber": "44040019900101****", "name": "Li Lei", "need_verify": "TRUE", "result": "ok", "verified": "3"})");
    EXPECT_EQ(status.idnumber, "44040019900101****");
    EXPECT_EQ(status.name, "Li Lei");
    EXPECT_TRUE(status.need_verify);
    EXPECT_EQ(status.result, "ok");
    EXPECT_EQ(status.verified, 3);

    // The number 1 does not count as true for need_verify, "x" gives 0, and 12 becomes text. The
    // absent name and result cause no failure.
    const IdentifyStatus odd =
        parse<IdentifyStatus>(R"({"need_verify": 1, "verified": "x", "idnumber": 12})");
    EXPECT_FALSE(odd.need_verify);
    EXPECT_EQ(odd.verified, 0);
    EXPECT_EQ(odd.idnumber, "12");
}

// Required does not mean strictly typed: the text "1024" and the boolean true (read as 1) are both
// accepted as numbers.
TEST(SpaceInfoRecord, ReadsThreeRequiredNumbers) {
    const SpaceInfo space =
        parse<SpaceInfo>(R"({"result": "ok", "used": 9007199254740993, "available": "1024", "total": true})");
    EXPECT_EQ(space.used, 9007199254740993LL);
    EXPECT_EQ(space.available, 1024);
    EXPECT_EQ(space.total, 1);

    // Declared without braces or parentheses, so the zeros must come from SpaceInfo itself and not
    // from value-initialisation at the call.
    const SpaceInfo empty;
    EXPECT_EQ(empty.used, 0);
    EXPECT_EQ(empty.available, 0);
    EXPECT_EQ(empty.total, 0);

    // Null counts as missing. A text must be a whole number, so "4.2" and "lots" fail to convert,
    // and so does an object.
    const struct {
        const char* json;
        const char* failure;
    } cases[] = {
        {R"({"used": 1, "available": 2})", "json object don't has the key!"},
        {R"({"used": null, "available": 2, "total": 3})", "json object don't has the key!"},
        {R"({"used": "4.2", "available": 2, "total": 3})", "json can not convert to int64."},
        {R"({"used": 1, "available": "lots", "total": 3})", "json can not convert to int64."},
        {R"({"used": 1, "available": 2, "total": {}})", "json can not convert to int64."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(failureOf<SpaceInfo>(c.json), c.failure);
    }
}

// Covers three levels at once: the account's own numbers, the membership in "vip" with its
// "enabled" list, and the "privilege" list.
TEST(VipInfoRecord, ReadsNumbersMembershipAndPrivileges) {
    const VipInfo info = parse<VipInfo>(R"({
        "result": "ok",
        "exp": 1200,
        "level": "3",
        "wealth": 50,
        "total_buy": 4,
        "total_cost": 9007199254740993,
        "vip": {
            "expire_time": 1735660800,
            "memberid": 9223372036854775807,
            "has_ad": 0,
            "name": "super",
            "enabled": [
                {"memberid": 12, "expire_time": 1735660800, "name": "super"},
                {"memberid": "40", "expire_time": null, "name": "docer"}
            ]
        },
        "privilege": [
            {"spid": "cloud_space", "times": 1, "expire_time": 1735660800},
            {"spid": "pdf2word", "times": "20", "expire_time": "0"}
        ]
    })");
    EXPECT_EQ(info.exp, 1200);
    EXPECT_EQ(info.level, 3);
    EXPECT_EQ(info.wealth, 50);
    EXPECT_EQ(info.total_buy, 4);
    EXPECT_EQ(info.total_cost, 9007199254740993LL);
    EXPECT_EQ(info.vip.expire_time, 1735660800);
    // The largest int64 value; it must arrive without rounding or overflow.
    EXPECT_EQ(info.vip.memberid, 9223372036854775807LL);
    EXPECT_FALSE(info.vip.has_ad);
    EXPECT_EQ(info.vip.name, "super");
    // ASSERT, not EXPECT, because the lines below index the vector and would read past its end if
    // an element were missing.
    ASSERT_EQ(info.vip.enabled.size(), 2u);
    EXPECT_EQ(info.vip.enabled[0].memberid, 12);
    EXPECT_EQ(info.vip.enabled[0].expire_time, 1735660800);
    EXPECT_EQ(info.vip.enabled[0].name, "super");
    EXPECT_EQ(info.vip.enabled[1].memberid, 40);
    // A null expire_time becomes 0 in an enabled membership, whereas the same field in a privilege
    // is required.
    EXPECT_EQ(info.vip.enabled[1].expire_time, 0);
    EXPECT_EQ(info.vip.enabled[1].name, "docer");
    ASSERT_EQ(info.privilege.size(), 2u);
    EXPECT_EQ(info.privilege[0].spid, "cloud_space");
    EXPECT_EQ(info.privilege[0].times, 1);
    EXPECT_EQ(info.privilege[0].expire_time, 1735660800);
    EXPECT_EQ(info.privilege[1].spid, "pdf2word");
    EXPECT_EQ(info.privilege[1].times, 20);
    EXPECT_EQ(info.privilege[1].expire_time, 0);
}

// When "vip" is missing or null, the membership is read from the answer itself. Without matching
// members there it comes out empty, and a "privilege" that is an object gives an empty list.
TEST(VipInfoRecord, WithoutVipTheMembershipComesFromTheAnswer) {
    // The five required numbers without braces, so that each input can append its own members
    // after them.
    const char* numbers = R"("exp": 1, "level": 2, "wealth": 3, "total_buy": 4, "total_cost": 5)";
    for (const std::string& json : {std::string("{") + numbers + "}",
                                    std::string("{") + numbers + R"(, "vip": null, "privilege": {}})"}) {
        SCOPED_TRACE(json);
        const VipInfo info = parse<VipInfo>(json);
        EXPECT_EQ(info.total_cost, 5);
        EXPECT_EQ(info.vip.expire_time, 0);
        EXPECT_EQ(info.vip.memberid, 0);
        // A default-built Vip has this flag set; reading an answer without has_ad must clear it.
        EXPECT_FALSE(info.vip.has_ad);
        EXPECT_EQ(info.vip.name, "");
        EXPECT_TRUE(info.vip.enabled.empty());
        EXPECT_TRUE(info.privilege.empty());
    }
    // Shows the fallback directly: name and has_ad stand beside the numbers, with no "vip" at all,
    // and still land in the membership.
    const VipInfo bare = parse<VipInfo>(std::string("{") + numbers + R"(, "name": "outer", "has_ad": 1})");
    EXPECT_EQ(bare.vip.name, "outer");
    EXPECT_TRUE(bare.vip.has_ad);
}

// The account numbers and the privilege members are strict, and an exception from a nested element
// fails the whole VipInfo.
TEST(VipInfoRecord, FailsOnEveryRequiredRead) {
    const std::string numbers = R"("exp": 1, "level": 2, "wealth": 3, "total_buy": 4, "total_cost": 5)";
    // The privilege rows break one element in different ways: no spid, a numeric spid, and a
    // missing or unreadable number. The row ending in {} shows that a good first element does not
    // rescue the list.
    const struct {
        std::string json;
        const char* failure;
    } cases[] = {
        {R"({"exp": 1, "level": 2, "wealth": 3, "total_buy": 4})", "json object don't has the key!"},
        {R"({"exp": "x", "level": 2, "wealth": 3, "total_buy": 4, "total_cost": 5})",
         "json can not convert to int64."},
        {"{" + numbers + R"(, "privilege": [{"times": 1, "expire_time": 2}]})",
         "json object don't has the key!"},
        {"{" + numbers + R"(, "privilege": [{"spid": 7, "times": 1, "expire_time": 2}]})",
         "json value is not a string."},
        // times is read before expire_time.
        {"{" + numbers + R"(, "privilege": [{"spid": "a", "times": "bad"}]})",
         "json can not convert to int64."},
        {"{" + numbers + R"(, "privilege": [{"spid": "a", "times": 1}]})", "json object don't has the key!"},
        {"{" + numbers + R"(, "privilege": [{"spid": "a", "times": 1, "expire_time": 2}, {}]})",
         "json object don't has the key!"},
        // The numbers are read before the membership.
        {R"({"vip": 5})", "json object don't has the key!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(failureOf<VipInfo>(c.json), c.failure);
    }
}

// The flag is true when the value reads as exactly 1, so "1" and true count but 2 does not.
// Absent, null and unreadable values read as 0 and give false.
TEST(VipRecord, ShowsAdsOnlyWhenTheServiceSaysOne) {
    // The default before any read is true, so a read has to assign the flag even when the member
    // is absent.
    EXPECT_TRUE(Vip().has_ad);
    const struct {
        // A piece of raw JSON, so a text value carries its own escaped quotes while numbers and
        // null do not.
        const char* value;
        bool hasAd;
    } cases[] = {
        {"1", true},      {"\"1\"", true}, {"true", true},   {"2", false},
        {"false", false}, {"0", false},    {"\"x\"", false}, {"null", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Builds a one-member object around the value, for example {"has_ad": 2}.
        EXPECT_EQ(parse<Vip>(std::string(R"({"has_ad": )") + c.value + "}").has_ad, c.hasAd);
    }
    EXPECT_FALSE(parse<Vip>("{}").has_ad);
}

// The list elements are Vip records, so they follow the same lenient rules and can carry their own
// "enabled" list.
TEST(AccountVipsRecord, ReadsEveryMembership) {
    const AccountVips vips = parse<AccountVips>(R"({
        "result": "ok",
        "server_time": 1700000000,
        "vips": [
            {"memberid": 20, "expire_time": 1735660800, "has_ad": 1, "name": "docer"},
            {"memberid": 40, "name": "super", "enabled": [{"memberid": 40}]}
        ]
    })");
    EXPECT_EQ(vips.server_time, 1700000000);
    ASSERT_EQ(vips.vips.size(), 2u);
    EXPECT_EQ(vips.vips[0].memberid, 20);
    EXPECT_TRUE(vips.vips[0].has_ad);
    EXPECT_EQ(vips.vips[0].name, "docer");
    EXPECT_EQ(vips.vips[1].memberid, 40);
    // The second element has no has_ad member and therefore reads as false.
    EXPECT_FALSE(vips.vips[1].has_ad);
    ASSERT_EQ(vips.vips[1].enabled.size(), 1u);
    EXPECT_EQ(vips.vips[1].enabled[0].memberid, 40);

    // A missing, null, object or empty "vips" all give an empty list; the object is not searched
    // for elements.
    for (const char* json : {"{}", R"({"vips": null})", R"({"vips": {"a": {}}})", R"({"vips": []})"}) {
        SCOPED_TRACE(json);
        EXPECT_TRUE(parse<AccountVips>(json).vips.empty());
    }
}

// The credentials are read from "uptoken" if it holds an object, and from the answer itself if it
// is missing or null; the three inputs must give equal records.
TEST(S3AuthInfoRecord, ReadsWrappedAndBareCredentials) {
    // The raw literal runs over two lines; the line break falls between members, where JSON allows
    // white space.
    const char* fields =
        R"("accesskey": "AK", "secretkey": "SK", "sessiontoken": "ST", "bucket": "avatars",
           "expires": 9007199254740993, "key": "u/203957741.png")";
    for (const std::string& json :
         {std::string(R"({"result": "ok", "uptoken": {)") + fields + "}}", std::string("{") + fields + "}",
          std::string(R"({"uptoken": null, )") + fields + "}"}) {
        SCOPED_TRACE(json);
        const S3AuthInfo auth = parse<S3AuthInfo>(json);
        EXPECT_EQ(auth.accesskey, "AK");
        EXPECT_EQ(auth.secretkey, "SK");
        EXPECT_EQ(auth.sessiontoken, "ST");
        EXPECT_EQ(auth.bucket, "avatars");
        EXPECT_EQ(auth.expires, 9007199254740993LL);
        EXPECT_EQ(auth.key, "u/203957741.png");
    }
}

// A field cannot be left empty: a missing one throws before a record exists.
TEST(S3AuthInfoRecord, EveryFieldIsRequired) {
    // The rows drop the first, a later and the last member, then use a wrong type for a text and
    // for the number. The final row has a wrapper that is plain text, which is an error and does
    // not fall back to the outer object.
    const struct {
        const char* json;
        const char* failure;
    } cases[] = {
        {R"({"uptoken": {"secretkey": "S", "sessiontoken": "T", "bucket": "B", "expires": 1, "key": "K"}})",
         "json object don't has the key!"},
        {R"({"uptoken": {"accesskey": "A", "secretkey": "S", "sessiontoken": "T", "bucket": "B", "key": "K"}})",
         "json object don't has the key!"},
        {R"({"uptoken": {"accesskey": "A", "secretkey": "S", "sessiontoken": "T", "bucket": "B", "expires": 1}})",
         "json object don't has the key!"},
        {R"({"uptoken": {"accesskey": "A", "secretkey": "S", "sessiontoken": 3, "bucket": "B", "expires": 1, "key": "K"}})",
         "json value is not a string."},
        {R"({"uptoken": {"accesskey": "A", "secretkey": "S", "sessiontoken": "T", "bucket": "B", "expires": "1.5", "key": "K"}})",
         "json can not convert to int64."},
        {R"({"uptoken": "token-text"})", "must be json object or null!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(failureOf<S3AuthInfo>(c.json), c.failure);
    }
}

// Five of the six arguments are texts, so swapping two would still compile; a different letter for
// each makes a wrong order visible.
TEST(S3AuthInfoRecord, IsBuiltFromSixValues) {
    const S3AuthInfo auth("a", "s", "t", "b", 7, "k");
    EXPECT_EQ(auth.accesskey, "a");
    EXPECT_EQ(auth.secretkey, "s");
    EXPECT_EQ(auth.sessiontoken, "t");
    EXPECT_EQ(auth.bucket, "b");
    EXPECT_EQ(auth.expires, 7);
    EXPECT_EQ(auth.key, "k");
}

// Entries of "values" keep their key even when the value is not text: the number 2, null and an
// object all become "". This differs from the lenient text fields above, which would turn 2 into
// "2".
TEST(NoticeConfigRecord, ReadsResultAndTextValues) {
    const NoticeConfig config = parse<NoticeConfig>(
        R"({"result": 0, "values": {"a": "1", "b": 2, "c": null, "d": {"x": 1}, "e": "on"}})");
    EXPECT_EQ(config.result, 0);
    const std::map<std::string, std::string> expected{
        {"a", "1"}, {"b", ""}, {"c", ""}, {"d", ""}, {"e", "on"}};
    EXPECT_EQ(config.values, expected);

    // "values" may be missing, null, an array or a text, each giving an empty map, while result is
    // still read, also from the text "3".
    for (const char* json : {R"({"result": "3"})", R"({"result": 3, "values": null})",
                             R"({"result": 3, "values": ["a"]})", R"({"result": 3, "values": "a=1"})"}) {
        SCOPED_TRACE(json);
        const NoticeConfig empty = parse<NoticeConfig>(json);
        EXPECT_EQ(empty.result, 3);
        EXPECT_TRUE(empty.values.empty());
    }
    EXPECT_EQ(parse<NoticeConfig>(R"({"result": 9007199254740993})").result, 9007199254740993LL);
}

// result is the one strict member here: it must be present and convert to an integer, so the "ok"
// that other answers use fails.
TEST(NoticeConfigRecord, ResultIsRequired) {
    EXPECT_EQ(failureOf<NoticeConfig>(R"({"values": {}})"), "json object don't has the key!");
    EXPECT_EQ(failureOf<NoticeConfig>(R"({"result": "ok", "values": {}})"), "json can not convert to int64.");
}

// Copies are member by member: the records' special members are defaulted.
static_assert(std::is_copy_constructible<S3AuthInfo>::value && std::is_copy_assignable<S3AuthInfo>::value &&
                  std::is_copy_constructible<VipInfo>::value && std::is_copy_assignable<VipInfo>::value &&
                  std::is_copy_constructible<UserProfile>::value &&
                  std::is_copy_assignable<UserProfile>::value,
              "records are values");

}  // namespace
}  // namespace pellora
