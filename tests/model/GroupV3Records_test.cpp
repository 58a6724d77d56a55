/*
 * Turns JSON text into group, member and link records and compares the results with literal
 * values, so the reading rules are pinned field by field. Single records go through parse, or
 * through failureOf where the message of a failed read is wanted. Lists take a longer path:
 * listOutcome parses the text, idsOf lets a tag type fill a vector of records, and the ids come
 * back as one string, or as the exception's message. The tests share no mutable state and can run
 * in any order. Both long JSON constants are read-only input to one test each.
 */
#include "core/json/JsonQtDocument.h"
#include "model/GroupV3Tags.h"
#include "pellora/GroupInfoV3.h"
#include "pellora/Link.h"
#include "support/JsonFixtures.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <type_traits>
#include <vector>

namespace pellora {
namespace {

// Checked at compile time. Giving one of these three types a virtual function, even just a virtual
// destructor, stops this file from compiling.
static_assert(!std::is_polymorphic<GroupInfoV3>::value && !std::is_polymorphic<Link>::value &&
                  !std::is_polymorphic<Member>::value,
              "group and link records are plain values");

using namespace test;

// The values mix JSON kinds on purpose: ctime is a number but mtime is a string, and one member id
// is a number while the other is a string. The second member has no avatar or corpid and a null
// "extends", so one parse covers both a full and a sparse member. Changing a value here means
// changing the matching check in ReadsEveryField.
const char* const kGroupAnswer = R"({
    "id": 9007199254740993,
    "corpid": 300012,
    "name": "Design team",
    "type": "normal",
    "default_type": "special",
    "default": false,
    "ctime": 1600000000,
    "mtime": "1700000000",
    "creator": {"id": 203957741, "name": "Li Lei", "avatar": "https://img.example.com/l.png", "corpid": 300012},
    "member_count": 2,
    "member_count_limit": 500,
    "recent_members": [
        {"id": 203957741, "name": "Li Lei", "avatar": "https://img.example.com/l.png", "corpid": 300012,
         "role": "creator", "status": "active", "account": "li@example.com",
         "extends": {"email": "li@example.com", "phone": "13800000000"}},
        {"id": "88", "name": "Han", "role": "member", "status": "invited", "extends": null}
    ],
    "user_role": "creator",
    "event_alert": 0
})";

TEST(GroupInfoV3Record, ReadsEveryField) {
    const GroupInfoV3 group = parse<GroupInfoV3>(kGroupAnswer);
    // The id is 2^53 + 1, which a double cannot hold. A reader that went through double would give
    // 9007199254740992, so this check fails if the exact integer digits are lost on the way to
    // text.
    EXPECT_EQ(group.id, "9007199254740993");
    EXPECT_EQ(group.corpid, "300012");
    EXPECT_EQ(group.name, "Design team");
    EXPECT_EQ(group.type, "normal");
    EXPECT_EQ(group.default_type, "special");
    EXPECT_FALSE(group.is_default);
    EXPECT_EQ(group.ctime, 1600000000);
    // The fixture sends mtime as the string "1700000000", and it must still arrive as a number,
    // just like the unquoted ctime.
    EXPECT_EQ(group.mtime, 1700000000);
    EXPECT_EQ(group.creator.id, "203957741");
    EXPECT_EQ(group.creator.name, "Li Lei");
    EXPECT_EQ(group.creator.avatar, "https://img.example.com/l.png");
    EXPECT_EQ(group.creator.corpid, "300012");
    EXPECT_EQ(group.member_count, 2);
    EXPECT_EQ(group.member_count_limit, 500);
    // ASSERT rather than EXPECT, because the lines below index elements 0 and 1. With a shorter
    // list the test has to stop here instead of reading past the end.
    ASSERT_EQ(group.recent_members.size(), 2u);
    const GroupUserInfoV3& first = group.recent_members[0];
    EXPECT_EQ(first.id, "203957741");
    EXPECT_EQ(first.name, "Li Lei");
    EXPECT_EQ(first.avatar, "https://img.example.com/l.png");
    EXPECT_EQ(first.corpid, "300012");
    EXPECT_EQ(first.role, "creator");
    EXPECT_EQ(first.status, "active");
    EXPECT_EQ(first.account, "li@example.com");
    EXPECT_EQ(first.email, "li@example.com");
    EXPECT_EQ(first.phone, "13800000000");
    const GroupUserInfoV3& second = group.recent_members[1];
    EXPECT_EQ(second.id, "88");
    EXPECT_EQ(second.status, "invited");
    // A missing "avatar" and a null "extends" both end as empty strings; neither makes the member
    // or the group fail.
    EXPECT_EQ(second.avatar, "");
    EXPECT_EQ(second.email, "");
    EXPECT_EQ(group.user_role, "creator");
    EXPECT_EQ(group.event_alert, 0);
}

// A record built in code and a record read from JSON have different fallback values. The
// constructor gives a limit of 10 and an alert of 1, but parsing text without those keys gives 0
// for both, so the reader overwrites the constructor's values instead of leaving them alone.
TEST(GroupInfoV3Record, DefaultsDifferFromMissingKeys) {
    const GroupInfoV3 constructed;
    EXPECT_EQ(constructed.member_count_limit, 10);
    EXPECT_EQ(constructed.event_alert, 1);
    EXPECT_FALSE(constructed.is_default);

    // The smallest text that parses: "default" may be the string "TRUE", and an empty "creator"
    // object counts as present although all it yields is empty fields.
    const GroupInfoV3 parsed = parse<GroupInfoV3>(R"({"default": "TRUE", "creator": {}})");
    EXPECT_TRUE(parsed.is_default);
    EXPECT_EQ(parsed.creator.id, "");
    EXPECT_EQ(parsed.creator.name, "");
    EXPECT_EQ(parsed.member_count_limit, 0);
    EXPECT_EQ(parsed.event_alert, 0);
    EXPECT_TRUE(parsed.recent_members.empty());

    // Keys that are present but of an unexpected kind. A creator of 5 passes the presence check
    // and reads as empty, "many" becomes 0, "2" becomes 2, and an object in place of the
    // recent_members array gives an empty list, not an error.
    const GroupInfoV3 odd = parse<GroupInfoV3>(
        R"({"default": true, "creator": 5, "member_count_limit": "many", "event_alert": "2", "recent_members": {}})");
    EXPECT_EQ(odd.member_count_limit, 0);
    EXPECT_EQ(odd.event_alert, 2);
    EXPECT_EQ(odd.creator.name, "");
    EXPECT_TRUE(odd.recent_members.empty());
}

// A null value counts as a missing key, and the number 1 is not accepted as a bool. Letter case
// does not matter in the strings: "False" is read, while "yes" and "no" are refused. An empty
// failure text marks the row that must parse.
TEST(GroupInfoV3Record, DefaultAndCreatorAreRequired) {
    const struct {
        const char* json;
        const char* failure;
    } cases[] = {
        {R"({"creator": {}})", "json object don't has the key!"},
        {R"({"default": null, "creator": {}})", "json object don't has the key!"},
        {R"({"default": "yes", "creator": {}})", "json value is not a bool."},
        {R"({"default": 1, "creator": {}})", "json value is not a bool."},
        // "default" is read before "creator".
        {R"({"default": "no"})", "json value is not a bool."},
        {R"({"default": false})", "json object don't has the key!"},
        {R"({"default": false, "creator": null})", "json object don't has the key!"},
        {R"({"default": "False", "creator": {}})", ""},
        {"[]", "must be json object or null!"},
    };
    for (const auto& c : cases) {
        // Adds the row's JSON to the failure output; without it a failed comparison in the loop
        // would not say which row it came from.
        SCOPED_TRACE(c.json);
        EXPECT_EQ(failureOf<GroupInfoV3>(c.json), c.failure);
    }
}

// Copies are member by member: the records' special members are defaulted.
static_assert(std::is_copy_constructible<GroupInfoV3>::value && std::is_copy_assignable<GroupInfoV3>::value,
              "records are values");

// What a list tag gave: "n:" with the ids in order, or the failure's message.
template <typename Read>
std::string listOutcome(const std::string& json, Read read) {
    JsonQtDocument doc;
    // EXPECT is needed because the ASSERT macros return without a value and so do not compile in a
    // function that returns a string. A broken fixture is therefore reported, and the read still
    // goes ahead.
    EXPECT_TRUE(doc.parse(json)) << "fixture is not JSON: " << json;
    try {
        const std::vector<std::string> ids = read(doc.root());
        std::string out = std::to_string(ids.size()) + ":";
        // The semicolon follows each id, the last one too, so an empty id stays visible: ids "a"
        // and "" give "2:a;;", and an empty list gives "0:".
        for (const std::string& id : ids) {
            out += id + ";";
        }
        return out;
    } catch (const std::exception& e) {
        // Returning the message lets one string comparison cover success and failure alike. Only
        // exceptions derived from std::exception are caught; another type would end the test.
        return e.what();
    }
}

// Tag picks the reading rule and Record is the element type. They differ for GroupInfosV3 with
// GroupInfoV3, and are the same type for Member and Link. Neither can be deduced from the
// argument, so callers name both.
template <typename Tag, typename Record>
std::vector<std::string> idsOf(const JsonQtValue& answer) {
    std::vector<Record> out;
    // If an element fails, the exception passes through here to listOutcome. The vector is local,
    // so elements read before the failure are dropped with it.
    Tag::fromJsonObject(answer, out);
    std::vector<std::string> ids;
    for (const Record& record : out) {
        ids.push_back(record.id);
    }
    return ids;
}

// Holds one row of the list tables: the answer's text and the string listOutcome must return for
// it.
struct ListCase {
    std::string json;
    std::string expected;
};

TEST(GroupV3ListTags, GroupsAndMembersAreRequiredLists) {
    // Two separate refusals: this one is for a list key that is absent or null, the next for a key
    // that holds something other than an array.
    const std::string missing = "json object don't has the key!";
    const std::string notArray = "json is not a array.";
    {
        SCOPED_TRACE("GroupInfosV3");
        // The last row shows that reading is all or nothing. Its first group is complete, but the
        // second has no "creator", so the outcome is the message and not "1:1;".
        const ListCase cases[] = {
            {R"({"result": "ok"})", missing},
            {R"({"groups": null})", missing},
            {R"({"groups": {"id": 1}})", notArray},
            {R"({"groups": []})", "0:"},
            {R"({"groups": [{"id": 1, "default": true, "creator": {}},
                            {"id": 9007199254740993, "default": false, "creator": {"id": 2}}]})",
             "2:1;9007199254740993;"},
            {R"({"groups": [{"id": 1, "default": true, "creator": {}}, {"id": 2, "default": true}]})",
             missing},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.json);
            EXPECT_EQ(listOutcome(c.json, idsOf<GroupInfosV3, GroupInfoV3>), c.expected);
        }
    }
    {
        SCOPED_TRACE("GroupUserInfosV3");
        const ListCase cases[] = {
            {R"({"result": "ok"})", missing},
            {R"({"members": null})", missing},
            {R"({"members": "a,b"})", notArray},
            {R"({"members": []})", "0:"},
            {R"({"members": [{"id": "a"}, {"id": 9007199254740993, "extends": {"phone": 1}}]})",
             "2:a;9007199254740993;"},
            // Members read leniently: an element of another kind is an empty member.
            {R"({"members": [{"id": "a"}, 5]})", "2:a;;"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.json);
            EXPECT_EQ(listOutcome(c.json, idsOf<GroupUserInfosV3, GroupUserInfoV3>), c.expected);
        }
    }
}

// The shapes that GroupInfosV3 and GroupUserInfosV3 refuse, namely an absent key, null and a value
// that is not an array, here give an empty list. A caller cannot tell them apart from a real empty
// array.
TEST(GroupV3ListTags, MemberAndLinkListsAreLenient) {
    {
        SCOPED_TRACE("Member");
        const ListCase cases[] = {
            {R"({"result": "ok"})", "0:"},
            {R"({"members": null})", "0:"},
            {R"({"members": {"id": "a"}})", "0:"},
            {R"({"members": []})", "0:"},
            {R"({"members": [{"id": "a"}, {"id": 9007199254740993}]})", "2:a;9007199254740993;"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.json);
            EXPECT_EQ(listOutcome(c.json, idsOf<Member, Member>), c.expected);
        }
    }
    {
        SCOPED_TRACE("Link");
        // In the last row link "a" has no "user_acl" and would be fine alone. Link "b" sends an
        // empty one, which lacks its keys, so the whole read throws.
        const ListCase cases[] = {
            {R"({"result": "ok"})", "0:"},
            {R"({"links": null})", "0:"},
            {R"({"links": "x"})", "0:"},
            {R"({"links": []})", "0:"},
            {R"({"links": [{"id": "a"}, {"id": 9007199254740993}]})", "2:a;9007199254740993;"},
            // Rights that are sent must be complete, and one bad link fails the list.
            {R"({"links": [{"id": "a"}, {"id": "b", "user_acl": {}}]})", "json object don't has the key!"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.json);
            EXPECT_EQ(listOutcome(c.json, idsOf<Link, Link>), c.expected);
        }
    }
}

// Related objects get different values so that mixed-up reads show: the link's creator is
// 203957741, its modifier 88 and its group's creator 5. Some values are in a less usual form, such
// as "FALSE" for deleted, "7" for fver and 2.9 for store.
const char* const kLinkAnswer = R"({
    "id": 9007199254740993,
    "groupid": 1200,
    "parentid": 0,
    "link_url": "https://share.example.com/l/abc",
    "deleted": "FALSE",
    "fname": "Plan.docx",
    "fsize": 9007199254740995,
    "ftype": "file",
    "fver": "7",
    "fsha": "da39a3ee5e6b4b0d3255bfef95601890afd80709",
    "storeid": "s-1",
    "store": 2.9,
    "secure_guid": "g-1",
    "user_permission": "write",
    "creator": {"id": 203957741, "name": "Li Lei", "avatar": "a.png", "corpid": 300012, "vip": "3",
                "extends": {"email": "li@example.com", "phone": "13800000000"}},
    "modifier": {"id": 88, "name": "Han", "avatar": "h.png", "corpid": 300012},
    "ctime": 1600000000,
    "mtime": 1700000000,
    "link": {
        "sid": "abc", "fileid": 9007199254740993, "userid": 203957741, "ctime": 1600000001,
        "chkcode": 1234, "clicked": 17, "groupid": 1200, "status": "open", "ranges": "anyone",
        "permission": "read", "expire_period": 604800, "expire_time": 1600604801,
        "creator": {"id": 203957741, "name": "Li Lei", "extends": null}
    },
    "group": {"id": 1200, "name": "Design team", "type": "normal", "corpid": 300012,
              "creator": {"id": 5, "name": "Owner", "vip": 1}},
    "user_acl": {"read": 1, "new_empty": 0, "upload": 1, "update": 1, "rename": 0, "move": 0,
                 "copy": 1, "share": 1, "delete": 0, "download": 1, "secret": 0},
    "link_members": [
        {"id": 88, "name": "Han", "permission": "write", "status": "joined", "avatar": "h.png",
         "corpid": 300012, "account": "han@example.com", "extends": {"email": "han@example.com", "phone": "139"}}
    ]
})";

TEST(LinkRecord, ReadsTheSharedFileWithEverythingNested) {
    const Link link = parse<Link>(kLinkAnswer);
    EXPECT_EQ(link.id, "9007199254740993");
    EXPECT_EQ(link.groupid, "1200");
    // A parent id of 0 becomes the text "0", which stays distinct from the empty string that a
    // left-out id gives.
    EXPECT_EQ(link.parentid, "0");
    EXPECT_EQ(link.link_url, "https://share.example.com/l/abc");
    EXPECT_FALSE(link.deleted);
    EXPECT_EQ(link.fname, "Plan.docx");
    // 2^53 + 3 is also beyond what a double can hold and would round to 9007199254740996, so the
    // size has to be read as a 64-bit integer.
    EXPECT_EQ(link.fsize, 9007199254740995LL);
    EXPECT_EQ(link.ftype, "file");
    EXPECT_EQ(link.fver, 7);
    EXPECT_EQ(link.fsha, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(link.storeid, "s-1");
    // The fraction is cut off, not rounded: 2.9 gives 2.
    EXPECT_EQ(link.store, 2);
    EXPECT_EQ(link.secure_guid, "g-1");
    EXPECT_EQ(link.user_permission, "write");

    EXPECT_EQ(link.creator.id, "203957741");
    EXPECT_EQ(link.creator.name, "Li Lei");
    EXPECT_EQ(link.creator.avatar, "a.png");
    EXPECT_EQ(link.creator.corpid, "300012");
    EXPECT_EQ(link.creator.vip, 3);
    EXPECT_EQ(link.creator.email, "li@example.com");
    EXPECT_EQ(link.creator.phone, "13800000000");

    EXPECT_EQ(link.modifier.id, "88");
    EXPECT_EQ(link.modifier.name, "Han");
    EXPECT_EQ(link.modifier.avatar, "h.png");
    EXPECT_EQ(link.modifier.corpid, "300012");
    EXPECT_EQ(link.ctime, 1600000000);
    EXPECT_EQ(link.mtime, 1700000000);

    const LinkCore& core = link.link;
    EXPECT_EQ(core.sid, "abc");
    EXPECT_EQ(core.fileid, "9007199254740993");
    EXPECT_EQ(core.userid, "203957741");
    EXPECT_EQ(core.ctime, 1600000001);
    // The code is sent as the number 1234 but kept as text, so it is compared as a string.
    EXPECT_EQ(core.chkcode, "1234");
    EXPECT_EQ(core.clicked, 17);
    EXPECT_EQ(core.groupid, "1200");
    EXPECT_EQ(core.status, "open");
    EXPECT_EQ(core.ranges, "anyone");
    EXPECT_EQ(core.permission, "read");
    EXPECT_EQ(core.expire_period, 604800);
    EXPECT_EQ(core.expire_time, 1600604801);
    EXPECT_EQ(core.creator.id, "203957741");
    EXPECT_EQ(core.creator.email, "");

    EXPECT_EQ(link.group.id, "1200");
    EXPECT_EQ(link.group.name, "Design team");
    EXPECT_EQ(link.group.type, "normal");
    EXPECT_EQ(link.group.corpid, "300012");
    EXPECT_EQ(link.group.creator.id, "5");
    EXPECT_EQ(link.group.creator.name, "Owner");
    EXPECT_EQ(link.group.creator.vip, 1);

    EXPECT_EQ(link.user_acl.read, 1);
    EXPECT_EQ(link.user_acl.new_empty, 0);
    EXPECT_EQ(link.user_acl.upload, 1);
    EXPECT_EQ(link.user_acl.update, 1);
    EXPECT_EQ(link.user_acl.copy, 1);
    EXPECT_EQ(link.user_acl.share, 1);
    EXPECT_EQ(link.user_acl.download, 1);
    EXPECT_EQ(link.user_acl.secret, 0);

    ASSERT_EQ(link.link_members.size(), 1u);
    const Member& member = link.link_members[0];
    EXPECT_EQ(member.id, "88");
    EXPECT_EQ(member.name, "Han");
    EXPECT_EQ(member.permission, "write");
    EXPECT_EQ(member.status, "joined");
    EXPECT_EQ(member.avatar, "h.png");
    EXPECT_EQ(member.corpid, "300012");
    EXPECT_EQ(member.account, "han@example.com");
    EXPECT_EQ(member.email, "han@example.com");
    EXPECT_EQ(member.phone, "139");
}

// Both texts must give the same record: a nested object that is null is treated as if its key were
// absent, and the fields below it stay empty or 0.
TEST(LinkRecord, LeftOutObjectsKeepTheirDefaults) {
    for (const char* json :
         {R"({"id": "f"})",
          R"({"id": "f", "link": null, "group": null, "user_acl": null, "creator": null})"}) {
        SCOPED_TRACE(json);
        const Link link = parse<Link>(json);
        EXPECT_EQ(link.id, "f");
        EXPECT_EQ(link.link.sid, "");
        EXPECT_EQ(link.link.clicked, 0);
        EXPECT_EQ(link.group.id, "");
        EXPECT_EQ(link.user_acl.read, 0);
        EXPECT_EQ(link.user_acl.secret, 0);
        EXPECT_EQ(link.creator.vip, 0);
        EXPECT_TRUE(link.link_members.empty());
    }
    // Presence switches the rule. Without "user_acl" the rights stay 0, but once an object is sent
    // its keys are required. In the next line the unreadable "read" is what gets reported,
    // although the other rights are missing too.
    EXPECT_EQ(failureOf<Link>(R"({"user_acl": {}})"), "json object don't has the key!");
    EXPECT_EQ(failureOf<Link>(R"({"user_acl": {"read": "x"}})"), "json can not convert to int64.");
}

// Text is converted only if it is a whole number: the string "2.9" gives 0 for store, while the
// number 2.9 gives 2. A bool is accepted as a number, so true gives 1. The reverse does not hold:
// deleted reads the number 1 as false, where the required "default" of a group would throw.
TEST(LinkRecord, NumbersReadLeniently) {
    const struct {
        const char* json;
        int fver;
        int store;
        long long fsize;
        bool deleted;
    } cases[] = {
        {R"({"fver": "7", "store": 2.9, "fsize": "12", "deleted": true})", 7, 2, 12, true},
        {R"({"fver": "abc", "store": "2.9", "fsize": "1.5", "deleted": 1})", 0, 0, 0, false},
        {R"({"fver": null, "store": true, "fsize": -3, "deleted": "TRUE"})", 0, 1, -3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Link link = parse<Link>(c.json);
        EXPECT_EQ(link.fver, c.fver);
        EXPECT_EQ(link.store, c.store);
        EXPECT_EQ(link.fsize, c.fsize);
        EXPECT_EQ(link.deleted, c.deleted);
    }
}

// With defaulted copying, a field that cannot be copied, such as a std::unique_ptr, would turn
// these traits false and stop the build here.
static_assert(std::is_copy_constructible<Link>::value && std::is_copy_assignable<Link>::value,
              "records are values");

TEST(MemberRecords, ExtendsIsReadOnlyWhenPresent) {
    // The first column is raw JSON that is pasted in as the value of "extends", so "null" and "5"
    // are a JSON null and a number, not strings. The phone 139 is sent as a number and must come
    // out as the text "139".
    const struct {
        const char* extends;
        const char* email;
        const char* phone;
    } cases[] = {
        {R"({"email": "e"})", "e", ""},
        {R"({"email": "e", "phone": 139})", "e", "139"},
        {"null", "", ""},
        {"5", "", ""},
        {"{}", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extends);
        // The e-mail beside "extends" is never read.
        const std::string json =
            std::string(R"({"id": "m", "email": "outer", "extends": )") + c.extends + "}";
        // The same text goes through three record types, so a change to how one of them handles
        // "extends" shows up as a difference from the others.
        const Member member = parse<Member>(json);
        EXPECT_EQ(member.email, c.email);
        EXPECT_EQ(member.phone, c.phone);
        const GroupUserInfoV3 groupMember = parse<GroupUserInfoV3>(json);
        EXPECT_EQ(groupMember.email, c.email);
        EXPECT_EQ(groupMember.phone, c.phone);
        const Creator creator = parse<Creator>(json);
        EXPECT_EQ(creator.email, c.email);
        EXPECT_EQ(creator.phone, c.phone);
    }
    // Covers the case the table cannot express, since each of its rows sends the key: with no
    // "extends" at all, the outer e-mail still is not used instead.
    EXPECT_EQ(parse<Member>(R"({"id": "m", "email": "outer"})").email, "");
}

// One text is read into both types and checked against the same literals, so a field changed in
// one type but not in the other fails here. The large id again shows that its digits survive.
TEST(GroupCreatorRecords, TwinsReadTheSameFields) {
    const char* json = R"({"id": 9007199254740993, "name": "N", "avatar": "a.png", "corpid": 300012})";
    const GroupCreatorV3 creator = parse<GroupCreatorV3>(json);
    const Modifier modifier = parse<Modifier>(json);
    EXPECT_EQ(creator.id, "9007199254740993");
    EXPECT_EQ(creator.name, "N");
    EXPECT_EQ(creator.avatar, "a.png");
    EXPECT_EQ(creator.corpid, "300012");
    EXPECT_EQ(modifier.id, "9007199254740993");
    EXPECT_EQ(modifier.name, "N");
    EXPECT_EQ(modifier.avatar, "a.png");
    EXPECT_EQ(modifier.corpid, "300012");
}

TEST(GroupRecord, CreatorIsOptional) {
    // A null creator is accepted here and leaves an empty id and a vip of 0, whereas GroupInfoV3
    // throws for the same value.
    const Group group = parse<Group>(R"({"id": 1, "name": "g", "type": "t", "corpid": 2, "creator": null})");
    EXPECT_EQ(group.id, "1");
    EXPECT_EQ(group.name, "g");
    EXPECT_EQ(group.type, "t");
    EXPECT_EQ(group.corpid, "2");
    EXPECT_EQ(group.creator.id, "");
    EXPECT_EQ(group.creator.vip, 0);
}

TEST(LinkAnswerRecords, CreateInfoAndCheckCode) {
    const CreateInfo info = parse<CreateInfo>(R"({"result": "ok", "created": 12, "limit": "50"})");
    EXPECT_EQ(info.created, 12);
    EXPECT_EQ(info.limit, 50);
    EXPECT_EQ(info.result, "ok");
    // No key is required here: the unreadable "x" and the absent limit both become 0, and an
    // absent result becomes an empty string.
    const CreateInfo empty = parse<CreateInfo>(R"({"created": "x"})");
    EXPECT_EQ(empty.created, 0);
    EXPECT_EQ(empty.limit, 0);
    EXPECT_EQ(empty.result, "");

    const ChkCodeInfo code =
        parse<ChkCodeInfo>(R"({"result": "ok", "id": 9007199254740993, "chkcode": 4821})");
    EXPECT_EQ(code.id, "9007199254740993");
    // As in the link itself, a check code sent as a number is stored as text.
    EXPECT_EQ(code.chkcode, "4821");
}

}  // namespace
}  // namespace pellora
