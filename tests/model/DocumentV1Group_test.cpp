/*
 * Checks how the group-related records of the pellora namespace are built from JSON answers: cards
 * with their files, notes and remarks, messages, groups, members, share links and the list tags.
 * Constant fixtures hold a full valid answer for a record, and the tests derive faulty variants by
 * replacing or removing one key. Successful reads go through parse and are compared field by
 * field, while outcome turns a read into text: "=" plus the result, or one of the error constants
 * such as kNoKey. The cases pin down which keys are required, which are lenient, when a wrapper
 * object is opened, and in which order a card reports its faults. Compile-time checks cover the
 * type properties that the runtime tests lean on.
 */
#include "core/json/JsonQtDocument.h"
#include "model/DocumentV1GroupTags.h"
#include "pellora/CardInfo.h"
#include "pellora/GroupInfo.h"
#include "pellora/GroupUserInfo.h"
#include "pellora/LightlinkInfo.h"
#include "pellora/MessageInfo.h"
#include "pellora/NoteInfo.h"
#include "pellora/QrLoginInfo.h"
#include "pellora/RemarkInfo.h"
#include "support/JsonFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace pellora {
namespace {

// The deletion test near the end destroys a CardFileInfo through a FileInfo pointer, which is
// undefined behaviour unless the base destructor is virtual.
static_assert(std::has_virtual_destructor<CardFileInfo>::value, "card files are deleted through FileInfo*");
static_assert(std::is_base_of<FileInfo, CardFileInfo>::value, "a card file is a file");
static_assert(!std::is_polymorphic<CardInfo>::value && !std::is_polymorphic<MessageInfo>::value &&
                  !std::is_polymorphic<GroupInfo>::value,
              "only files and roaming records are polymorphic");
// A std::string member or a hand-written destructor in GroupCountInfo would break this at compile
// time.
static_assert(std::is_trivially_copyable<GroupCountInfo>::value &&
                  std::is_trivially_destructible<GroupCountInfo>::value,
              "all-number records stay trivial");

using namespace test;

// Values are raw JSON text, so a string carries its own escaped quotes while a number stands bare.
// Dropping the inner quotes would change the JSON type under test.
const Obj kEditor = {{"nickname", "\"editor nick\""},
                     {"pic", "\"http://pic.example/e.png\""},
                     {"userid", "\"u-editor\""},
                     {"utype", "\"personal\""}};

// Holds more keys than a card file reads: result, store, storeid, remarkcount and b64fname are
// there to show that they are left alone. The creator is nested under "user", and its userid is
// 2^53 + 1, the first positive integer a double cannot hold, so a read that passed through a
// double would change the last digit.
const Obj kCardFile = {
    {"result", "\"not read\""},
    {"fsha", "\"da39a3ee5e6b4b0d3255bfef95601890afd80709\""},
    {"ctime", "1690000000"},
    {"parent", "\"folder-1\""},
    {"fsize", "4096"},
    {"fver", "2"},
    {"userid", "\"u-owner\""},
    {"ftype", "\"file\""},
    {"fname", "\"minutes of the weekly meeting.docx\""},
    {"mtime", "1690000100"},
    {"groupid", "\"g-7\""},
    {"fileid", "\"f-9\""},
    {"user_nickname", "\"owner\""},
    {"store", "\"tq7\""},
    {"storeid", "\"st-1\""},
    {"remarkcount", "4"},
    {"b64fname", "\"bWludXRlcw==\""},
    {"creator", R"({"user":{"nickname":"a rather long creator nickname","userid":9007199254740993}})"},
};

const Obj kNote = {{"ctime", "1690000200"}, {"title", "\"agenda\""},      {"userid", "\"u-1\""},
                   {"groupid", "\"g-7\""},  {"content", "\"1. budget\""}, {"mtime", "1690000300"},
                   {"id", "\"n-1\""}};

// The creator here is the bare editor record with no "user" level around it, and all four of its
// keys are present because the remark tests remove or spoil them one at a time.
const Obj kRemark = {
    {"id", "\"rm-1\""},          {"parentid", "\"rm-0\""}, {"userid", "\"u-2\""},
    {"creator", kEditor.json()}, {"cardid", "\"c-1\""},    {"content", "\"looks good\""},
    {"ctime", "1690000400"},     {"istop", "\"0\""},       {"actions", R"(["reply","delete"])"}};

// The two users differ in shape on purpose: creator is a bare object, editor sits under "user",
// and both must read the same way. The remarkcount is the text "3", which has to come out as the
// number 3.
const Obj kCard = {
    {"creator", R"({"nickname":"card creator","userid":"u-3"})"},
    {"title", "\"Weekly meeting\""},
    {"target_id", "\"f-9\""},
    {"detail", "\"please read\""},
    {"ctype", "\"file\""},
    {"id", "\"c-1\""},
    {"display", "\"1\""},
    {"istop", "\"1\""},
    {"editor", R"({"user":{"nickname":"card editor"}})"},
    {"file", kCardFile.json()},
    {"mtime", "1690000500"},
    {"remarkcount", "\"3\""},
    {"group_disabled", "\"0\""},
    {"groupid", "\"g-7\""},
    {"actions", R"(["edit","remove"])"},
    {"icon", "\"http://icons.example/doc.png\""},
    {"note", kNote.json()},
    {"last_remark", kRemark.json()},
};

// Reads the whole card and returns one field of it, so a fault in any part that the card parses
// surfaces in outcome even though only the title is compared.
std::string cardTitle(const JsonQtValue& v) {
    return CardInfo::fromJsonObject(v).title;
}

// ---------------------------------------------------------------------------------------------
// Cards and what they nest.

TEST(DocV1GroupCards, CardFromWrappedAnswer) {
    // The title beside the wrapper is a decoy: once "card" holds an object, the fields come from
    // inside it, so "outside" must not appear.
    const CardInfo c = parse<CardInfo>("{\"card\":" + kCard.json() + ",\"title\":\"outside\"}");
    EXPECT_EQ(c.creator.nickname, "card creator");
    EXPECT_EQ(c.creator.userid, "u-3");
    EXPECT_EQ(c.title, "Weekly meeting");
    EXPECT_EQ(c.target_id, "f-9");
    EXPECT_EQ(c.detail, "please read");
    EXPECT_EQ(c.ctype, "file");
    EXPECT_EQ(c.id, "c-1");
    EXPECT_EQ(c.display, "1");
    EXPECT_EQ(c.istop, "1");
    EXPECT_EQ(c.editor.nickname, "card editor");
    EXPECT_EQ(c.mtime, 1690000500);
    EXPECT_EQ(c.remarkcount, 3);
    EXPECT_EQ(c.group_disabled, "0");
    EXPECT_EQ(c.groupid, "g-7");
    EXPECT_EQ(c.actions, (std::vector<std::string>{"edit", "remove"}));
    EXPECT_EQ(c.icon, "http://icons.example/doc.png");

    const CardFileInfo& f = c.file;
    EXPECT_EQ(f.fsha, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(f.ctime, 1690000000);
    EXPECT_EQ(f.parent, "folder-1");
    EXPECT_EQ(f.fsize, 4096);
    EXPECT_EQ(f.fver, 2);
    EXPECT_EQ(f.userid, "u-owner");
    EXPECT_EQ(f.ftype, "file");
    EXPECT_EQ(f.fname, "minutes of the weekly meeting.docx");
    EXPECT_EQ(f.mtime, 1690000100);
    EXPECT_EQ(f.groupid, "g-7");
    EXPECT_EQ(f.fileid, "f-9");
    EXPECT_EQ(f.user_nickname, "owner");
    EXPECT_EQ(f.creator.nickname, "a rather long creator nickname");
    // The JSON value is a number, yet the field is text and must keep every digit.
    EXPECT_EQ(f.creator.userid, "9007199254740993");
    // The card file takes only the file's core fields.
    EXPECT_EQ(f.result, "");
    EXPECT_EQ(f.store, "");
    EXPECT_EQ(f.storeid, "");
    // The fixture has 4 under this key, so 0 proves that the card file ignores it, not that the
    // input lacked it.
    EXPECT_EQ(f.remarkcount, 0);
    EXPECT_EQ(f.b64fname, "");

    EXPECT_EQ(c.note.ctime, 1690000200);
    EXPECT_EQ(c.note.title, "agenda");
    EXPECT_EQ(c.note.userid, "u-1");
    EXPECT_EQ(c.note.groupid, "g-7");
    EXPECT_EQ(c.note.content, "1. budget");
    EXPECT_EQ(c.note.mtime, 1690000300);
    EXPECT_EQ(c.note.id, "n-1");

    const RemarkInfo& r = c.last_remark;
    EXPECT_EQ(r.id, "rm-1");
    EXPECT_EQ(r.parentid, "rm-0");
    EXPECT_EQ(r.userid, "u-2");
    EXPECT_EQ(r.creator.nickname, "editor nick");
    EXPECT_EQ(r.creator.pic, "http://pic.example/e.png");
    EXPECT_EQ(r.creator.userid, "u-editor");
    EXPECT_EQ(r.creator.utype, "personal");
    EXPECT_EQ(r.cardid, "c-1");
    EXPECT_EQ(r.content, "looks good");
    EXPECT_EQ(r.ctime, 1690000400);
    EXPECT_EQ(r.istop, "0");
    EXPECT_EQ(r.actions, (std::vector<std::string>{"reply", "delete"}));

    EXPECT_EQ(parse<CardInfo>(kCard.json()).title, "Weekly meeting");
    // A null wrapper counts as no wrapper, and the fields are then read from the outer object.
    EXPECT_EQ(parse<CardInfo>(kCard.with("card", "null").json()).title, "Weekly meeting");
    // At the top level an empty array is an error, whereas the same value under "file" or
    // "last_remark" merely means that the part is absent.
    EXPECT_EQ(outcome("[]", cardTitle), kNotObject);
}

// A nested file, note or remark is optional as a whole but strict once present. An absent key,
// null, [] or {} leaves the part at its defaults; anything with content is parsed and can fail the
// card.
TEST(DocV1GroupCards, EmptyNestedPartsCountAsAbsent) {
    auto file = [](const JsonQtValue& v) {
        // Joins a field of the file with one of its nested creator, so the expected "=/" says that
        // both stayed empty.
        const CardFileInfo f = CardInfo::fromJsonObject(v).file;
        return f.fileid + "/" + f.creator.nickname;
    };
    auto note = [](const JsonQtValue& v) { return CardInfo::fromJsonObject(v).note.title; };
    auto remark = [](const JsonQtValue& v) {
        return CardInfo::fromJsonObject(v).last_remark.creator.nickname;
    };
    // {"title":"t"} is not empty, so the note is parsed and its other required keys are missed.
    // {"remark":null} is not empty either: the null wrapper is passed over, the outer object is
    // read as the remark itself, and that lacks the required keys.
    const struct {
        const char* key;
        std::function<std::string(const JsonQtValue&)> read;
        const char* value;  // nullptr: absent
        std::string expected;
    } cases[] = {
        {"file", file, nullptr, "=/"},
        {"file", file, "null", "=/"},
        {"file", file, "[]", "=/"},
        {"file", file, "{}", "=/"},
        {"file", file, "[1]", kNotObject},
        {"file", file, "\"f\"", kNotObject},
        {"note", note, "null", "="},
        {"note", note, "{}", "="},
        {"note", note, "{\"title\":\"t\"}", kNoKey},
        {"last_remark", remark, nullptr, "="},
        {"last_remark", remark, "[]", "="},
        {"last_remark", remark, "{\"remark\":null}", kNoKey},
    };
    for (const auto& c : cases) {
        // A null pointer removes the key altogether, while the string "null" keeps the key with a
        // JSON null; both spellings need a case.
        const Obj card = c.value ? kCard.with(c.key, c.value) : kCard.without(c.key);
        EXPECT_EQ(outcome(card.json(), c.read), c.expected)
            << c.key << " = " << (c.value ? c.value : "absent");
    }
    // Nested parts unwrap like answers of their own.
    EXPECT_EQ(outcome(kCard.with("note", "{\"note\":" + kNote.with("title", "\"inner\"").json() + "}").json(),
                      note),
              "=inner");
}

TEST(DocV1GroupCards, CardFileTakesItsDigestOnlyFromFsha) {
    auto read = [](const JsonQtValue& v) { return CardFileInfo::fromJsonObject(v).fsha; };
    // Starting from a fixture without fsha lets the next two checks show that sha1 neither
    // replaces a missing fsha nor disturbs a present one.
    const Obj noDigest = kCardFile.without("fsha");
    EXPECT_EQ(outcome(noDigest.with("sha1", "\"s\"").json(), read), kNoKey);
    EXPECT_EQ(outcome(noDigest.with("sha1", "\"s\"").with("fsha", "\"f\"").json(), read), "=f");
    // No wrapper either: required fields inside "fileinfo" do not count.
    EXPECT_EQ(outcome("{\"fileinfo\":" + kCardFile.json() + "}", read), kNoKey);
    // Within a card file the creator is mandatory, and null is treated like a missing key.
    EXPECT_EQ(outcome(kCardFile.without("creator").json(), read), kNoKey);
    EXPECT_EQ(outcome(kCardFile.with("creator", "null").json(), read), kNoKey);
    // This text field is lenient: the number 7 is accepted and becomes "7" instead of raising
    // kNotString.
    EXPECT_EQ(outcome(kCardFile.with("user_nickname", "7").json(),
                      [](const JsonQtValue& v) { return CardFileInfo::fromJsonObject(v).user_nickname; }),
              "=7");
    // The file has content, so it is parsed, and its missing digest fails the entire card instead
    // of leaving the file empty.
    EXPECT_EQ(outcome(kCard.with("file", noDigest.with("sha1", "\"s\"").json()).json(), cardTitle), kNoKey);
}

// Callers see only the first fault, so the reading order is part of the behaviour. Rearranging the
// reads in CardInfo can change the reported error even when each field is still handled correctly.
TEST(DocV1GroupCards, CardReadsInItsOwnOrder) {
    // Two faults with different messages: the one read first is reported.
    const struct {
        // For example, the first row has actions of the wrong type and no creator: kNotArray means
        // actions is read first, since creator first would give kNoKey. By the same reasoning file
        // and last_remark precede creator, note precedes last_remark, creator precedes title,
        // istop precedes editor, and editor precedes mtime. The last two rows spoil icon and
        // groupid both ways round, and groupid wins each time.
        Obj card;
        std::string expected;
    } cases[] = {
        {kCard.with("actions", "{}").without("creator"), kNotArray},
        {kCard.with("file", kCardFile.with("fsize", "\"big\"").json()).without("creator"), kNotInt64},
        {kCard.with("note", kNote.with("id", "1").json()).with("last_remark", "{\"id\":null}"), kNotString},
        {kCard.with("last_remark", kRemark.with("ctime", "[]").json()).without("creator"), kNotInt64},
        {kCard.with("creator", "5").with("title", "null"), kNotObject},
        {kCard.without("editor").with("istop", "1"), kNotString},
        {kCard.with("editor", "[]").without("mtime"), kNotObject},
        {kCard.with("remarkcount", "\"x\"").without("group_disabled"), kNotInt64},
        {kCard.with("icon", "1").without("groupid"), kNoKey},
        {kCard.with("groupid", "7").without("icon"), kNotString},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.card.json(), cardTitle), c.expected) << c.card.json();
    }
    // Either user is required, whatever else the card carries.
    EXPECT_EQ(outcome(kCard.without("creator").json(), cardTitle), kNoKey);
    EXPECT_EQ(outcome(kCard.without("editor").json(), cardTitle), kNoKey);
    EXPECT_EQ(outcome(kCard.with("editor", "null").json(), cardTitle), kNoKey);
    // The editor key must be there and not null, but its contents are lenient: an empty object
    // satisfies it. This differs from the optional nested parts, where {} means absent.
    EXPECT_EQ(outcome(kCard.with("editor", "{}").json(), cardTitle), "=Weekly meeting");
}

TEST(DocV1GroupCards, RemarkAndItsEditor) {
    const RemarkInfo wrapped = parse<RemarkInfo>("{\"remark\":" + kRemark.json() + "}");
    EXPECT_EQ(wrapped.id, "rm-1");
    EXPECT_EQ(wrapped.creator.utype, "personal");

    auto actions = [](const JsonQtValue& v) {
        std::string joined;
        for (const std::string& a : RemarkInfo::fromJsonObject(v).actions) {
            // Brackets around each element make an empty string visible: ["a",""] becomes "[a][]",
            // which would otherwise look the same as ["a"].
            joined += "[" + a + "]";
        }
        return joined;
    };
    // An empty array is a valid list of no actions, but an empty object is not taken as an empty
    // list and gives kNotArray. One element that is not a string fails the whole remark.
    const struct {
        const char* value;  // nullptr: absent
        std::string expected;
    } cases[] = {
        {nullptr, kNoKey}, {"null", kNoKey},           {"{}", kNotArray},         {"\"reply\"", kNotArray},
        {"[]", "="},       {"[\"a\",\"\"]", "=[a][]"}, {"[\"a\",1]", kNotString},
    };
    for (const auto& c : cases) {
        const Obj remark = c.value ? kRemark.with("actions", c.value) : kRemark.without("actions");
        EXPECT_EQ(outcome(remark.json(), actions), c.expected) << (c.value ? c.value : "absent");
    }

    auto creator = [](const JsonQtValue& v) { return RemarkInfo::fromJsonObject(v).creator.nickname; };
    EXPECT_EQ(outcome(kRemark.without("creator").json(), creator), kNoKey);
    // The creator of a remark is strict: a missing utype or a numeric pic is an error, whereas the
    // card's own creator passes in kCard with just a nickname and a userid.
    EXPECT_EQ(outcome(kRemark.with("creator", kEditor.without("utype").json()).json(), creator), kNoKey);
    EXPECT_EQ(outcome(kRemark.with("creator", kEditor.with("pic", "3").json()).json(), creator), kNotString);
}

// ---------------------------------------------------------------------------------------------
// Messages.

const Obj kMessage = {
    {"content", "\"new remark\""},
    {"ctime", "1690000600"},
    {"creator", kEditor.json()},
    {"group_name", "\"team\""},
    {"mtype", "\"remark\""},
    {"id", "\"m-1\""},
    {"card",
     R"({"note":{"title":"agenda"},"file":{"fname":"a.docx"},"target_id":"f-9","id":"c-1","ctype":"file"})"},
};

TEST(DocV1GroupMessages, MessageWithItsCard) {
    const MessageInfo m = parse<MessageInfo>(kMessage.json());
    EXPECT_EQ(m.content, "new remark");
    EXPECT_EQ(m.ctime, 1690000600);
    EXPECT_EQ(m.creator.nickname, "editor nick");
    EXPECT_EQ(m.creator.pic, "http://pic.example/e.png");
    EXPECT_EQ(m.creator.userid, "u-editor");
    EXPECT_EQ(m.creator.utype, "personal");
    EXPECT_EQ(m.group_name, "team");
    EXPECT_EQ(m.mtype, "remark");
    EXPECT_EQ(m.id, "m-1");
    EXPECT_EQ(m.card.note.title, "agenda");
    EXPECT_EQ(m.card.file.fname, "a.docx");
    EXPECT_EQ(m.card.target_id, "f-9");
    EXPECT_EQ(m.card.id, "c-1");
    EXPECT_EQ(m.card.ctype, "file");

    // The three texts are joined with slashes, so "=//c" reads as no note title, no file name and
    // the id "c".
    auto card = [](const JsonQtValue& v) {
        const Card c = MessageInfo::fromJsonObject(v).card;
        return c.note.title + "/" + c.file.fname + "/" + c.id;
    };
    // Unlike the nested parts of CardInfo, the card of a message is required: absent, null and {}
    // all end in kNoKey. Inside it, note and file may be missing, and a numeric fname such as 12
    // turns into "12", while a numeric id is rejected.
    const struct {
        Obj message;
        std::string expected;
    } cases[] = {
        {kMessage.without("card"), kNoKey},
        {kMessage.with("card", "null"), kNoKey},
        {kMessage.with("card", "{}"), kNoKey},
        {kMessage.with("card", "[]"), kNotObject},
        {kMessage.with("card", R"({"target_id":"t","id":"c","ctype":"x"})"), "=//c"},
        {kMessage.with("card", R"({"note":null,"file":{"fname":12},"target_id":"t","id":"c","ctype":"x"})"),
         "=/12/c"},
        // The note and file texts are lenient: a note that is no object has no title.
        {kMessage.with("card", R"({"note":"n","target_id":"t","id":"c","ctype":"x"})"), "=//c"},
        {kMessage.with("card", R"({"target_id":"t","id":5,"ctype":"x"})"), kNotString},
        {kMessage.without("creator"), kNoKey},
        {kMessage.with("creator", "{}"), kNoKey},
        // The creator is read before the card.
        {kMessage.with("creator", "{}").with("card", "[]"), kNoKey},
        {kMessage.with("id", "9007199254740993"), kNotString},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.message.json(), card), c.expected) << c.message.json();
    }
}

// ---------------------------------------------------------------------------------------------
// Groups, notes, share links and the small answers.

TEST(DocV1GroupRecords, GroupIsLenient) {
    // Three conversions are mixed into one answer: groupid is a number that must become text
    // without losing digits, member_count is the text "12" that must become a number, and the
    // outer "name" must lose to the one inside "group".
    const GroupInfo g = parse<GroupInfo>(
        R"({"group":{"status":"normal","groupid":9007199254740993,"name":"team","creator":"u-1","ctime":1,
            "mtime":2,"price":30,"group_type":"advanced","creator_nickname":"boss","utime":3,
            "member_count":"12","file_count":40,"note_count":5,"remain_file_count":60,"leftday":7,
            "warning_msg":"expires soon","help_link":"http://help.example/g"},"name":"outer"})");
    EXPECT_EQ(g.status, "normal");
    EXPECT_EQ(g.groupid, "9007199254740993");
    EXPECT_EQ(g.name, "team");
    EXPECT_EQ(g.creator, "u-1");
    EXPECT_EQ(g.ctime, 1);
    EXPECT_EQ(g.mtime, 2);
    EXPECT_EQ(g.price, 30);
    EXPECT_EQ(g.group_type, "advanced");
    EXPECT_EQ(g.creator_nickname, "boss");
    EXPECT_EQ(g.utime, 3);
    EXPECT_EQ(g.member_count, 12);
    EXPECT_EQ(g.file_count, 40);
    EXPECT_EQ(g.note_count, 5);
    EXPECT_EQ(g.remain_file_count, 60);
    EXPECT_EQ(g.leftday, 7);
    EXPECT_EQ(g.warning_msg, "expires soon");
    EXPECT_EQ(g.help_link, "http://help.example/g");

    const GroupInfo small = parse<GroupInfo>(R"({"group":{"name":"g","member_count":"12"}})");
    EXPECT_EQ(small.name, "g");
    EXPECT_EQ(small.member_count, 12);
    EXPECT_EQ(small.groupid, "");
    // No key of a group is required, so an empty object yields a record of defaults instead of an
    // error.
    const GroupInfo empty = parse<GroupInfo>("{}");
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.leftday, 0);
    EXPECT_EQ(parse<GroupInfo>(R"({"groupid":"9007199254740993"})").groupid, "9007199254740993");
    // Leniency covers the fields only; an answer that is not an object still fails.
    EXPECT_EQ(outcome("[5]", [](const JsonQtValue& v) { return GroupInfo::fromJsonObject(v).name; }),
              kNotObject);
}

TEST(DocV1GroupRecords, GroupTypesMembersCountsAndLinks) {
    // Numbers may arrive as text, as free_count does with "2", but that does not make the keys
    // optional: the shortened answer below fails with kNoKey.
    const GroupTypeInfo t = parse<GroupTypeInfo>(
        R"({"group_type":"team","created_count":1,"free_count":"2","member_limit":50,"file_limit":1000,"price":9})");
    EXPECT_EQ(t.group_type, "team");
    EXPECT_EQ(t.created_count, 1);
    EXPECT_EQ(t.free_count, 2);
    EXPECT_EQ(t.member_limit, 50);
    EXPECT_EQ(t.file_limit, 1000);
    EXPECT_EQ(t.price, 9);
    EXPECT_EQ(outcome(R"({"group_type":"team","created_count":1})",
                      [](const JsonQtValue& v) { return GroupTypeInfo::fromJsonObject(v).group_type; }),
              kNoKey);

    const std::string member =
        R"({"utype":"personal","pic":"http://p","userid":"u-5","regtime":1500000000,"role":"admin","nickname":"m"})";
    // The same member in three spellings: bare, wrapped, and bare with a null wrapper. For the
    // last one substr(1) drops the opening brace, so that the null "member" key can be put in
    // front of the remaining fields.
    for (const std::string& answer :
         {member, "{\"member\":" + member + "}", "{\"member\":null," + member.substr(1)}) {
        const GroupUserInfo u = parse<GroupUserInfo>(answer);
        EXPECT_EQ(u.utype, "personal") << answer;
        EXPECT_EQ(u.pic, "http://p");
        EXPECT_EQ(u.userid, "u-5");
        EXPECT_EQ(u.regtime, 1500000000);
        EXPECT_EQ(u.role, "admin");
        EXPECT_EQ(u.nickname, "m");
    }
    auto role = [](const JsonQtValue& v) { return GroupUserInfo::fromJsonObject(v).role; };
    // The wrapper is opened and its contents are then held to the full set of required keys.
    EXPECT_EQ(outcome(R"({"member":{"utype":"personal"}})", role), kNoKey);
    EXPECT_EQ(outcome("[]", role), kNotObject);

    // The counts may sit under "count" or at the top level, and advanced is given as text in both
    // to check its conversion to a number.
    for (const char* answer : {R"({"count":{"super":1,"normal":2,"total":6,"advanced":"1","team":2}})",
                               R"({"super":1,"normal":2,"total":6,"advanced":"1","team":2})"}) {
        const GroupCountInfo n = parse<GroupCountInfo>(answer);
        EXPECT_EQ(n.super, 1) << answer;
        EXPECT_EQ(n.normal, 2);
        EXPECT_EQ(n.total, 6);
        EXPECT_EQ(n.advanced, 1);
        EXPECT_EQ(n.team, 2);
    }
    EXPECT_EQ(
        outcome(R"({"count":{"super":1,"normal":2,"total":6,"advanced":1}})",
                [](const JsonQtValue& v) { return std::to_string(GroupCountInfo::fromJsonObject(v).team); }),
        kNoKey);

    const GroupJoinInfo wrapped = parse<GroupJoinInfo>(R"({"link":{"url":"u","chkcode":"c"}})");
    const GroupJoinInfo bare = parse<GroupJoinInfo>(R"({"url":"u","chkcode":"c"})");
    EXPECT_EQ(wrapped.url + "|" + wrapped.chkcode, "u|c");
    EXPECT_EQ(bare.url + "|" + bare.chkcode, "u|c");
    // With "link" opened, the chkcode beside it is not used to fill the gap, so the read fails
    // instead of mixing the two levels.
    EXPECT_EQ(outcome(R"({"link":{"url":"u"},"chkcode":"c"})",
                      [](const JsonQtValue& v) { return GroupJoinInfo::fromJsonObject(v).url; }),
              kNoKey);

    const UpgradeGroup up = parse<UpgradeGroup>(R"({"msg":"ok","cost_per_month":"30","wealth":100})");
    EXPECT_EQ(up.msg, "ok");
    EXPECT_EQ(up.cost_per_month, 30);
    EXPECT_EQ(up.wealth, 100);
    // An upgrade answer has no wrapper: the values under "data" are not looked at, and the top
    // level lacks them.
    EXPECT_EQ(outcome(R"({"msg":"ok","data":{"cost_per_month":30,"wealth":100}})",
                      [](const JsonQtValue& v) { return UpgradeGroup::fromJsonObject(v).msg; }),
              kNoKey);
}

TEST(DocV1GroupRecords, NoteWrappedOrBare) {
    // Both forms must give the inner title; in the wrapped form the outer one is there only to be
    // ignored.
    for (const std::string& answer : {kNote.json(), "{\"note\":" + kNote.json() + ",\"title\":\"outer\"}"}) {
        const NoteInfo n = parse<NoteInfo>(answer);
        EXPECT_EQ(n.title, "agenda") << answer;
        EXPECT_EQ(n.id, "n-1");
        EXPECT_EQ(n.ctime, 1690000200);
        EXPECT_EQ(n.mtime, 1690000300);
    }
    auto title = [](const JsonQtValue& v) { return NoteInfo::fromJsonObject(v).title; };
    EXPECT_EQ(outcome(kNote.with("ctime", "\"now\"").json(), title), kNotInt64);
    // A note insists on a text groupid, while GroupInfo turns a numeric one into digits. The two
    // records must not be given the same reader without changing one of these results.
    EXPECT_EQ(outcome(kNote.with("groupid", "7").json(), title), kNotString);
}

TEST(DocV1GroupRecords, LightlinkIsLenient) {
    // user_count is a text field here, so the number 3 is expected as "3", whereas clicked stays
    // numeric.
    const LightlinkInfo l = parse<LightlinkInfo>(
        R"({"parent":"0","url":"https://share.example/s/abc","fsize":2048,"pic":"http://p","userid":"u-1",
            "groupid":"g-1","nickname":"n","mtime":3,"ctime":2,"fname":"a.docx","sid":"abc","chkcode":"xyz",
            "fileid":9007199254740993,"type":"file","user_count":3,"clicked":17,"b64name":"YS5kb2N4"})");
    EXPECT_EQ(l.parent, "0");
    EXPECT_EQ(l.url, "https://share.example/s/abc");
    EXPECT_EQ(l.fsize, 2048);
    EXPECT_EQ(l.pic, "http://p");
    EXPECT_EQ(l.userid, "u-1");
    EXPECT_EQ(l.groupid, "g-1");
    EXPECT_EQ(l.nickname, "n");
    EXPECT_EQ(l.mtime, 3);
    EXPECT_EQ(l.ctime, 2);
    EXPECT_EQ(l.fname, "a.docx");
    EXPECT_EQ(l.sid, "abc");
    EXPECT_EQ(l.chkcode, "xyz");
    EXPECT_EQ(l.fileid, "9007199254740993");
    EXPECT_EQ(l.type, "file");
    EXPECT_EQ(l.user_count, "3");
    EXPECT_EQ(l.clicked, 17);
    EXPECT_EQ(l.b64name, "YS5kb2N4");

    // The default of -1 belongs to a record that was never read. Parsing overwrites it with 0 when
    // the key is missing, as the next checks show, so -1 and 0 are distinct states.
    EXPECT_EQ(LightlinkInfo().clicked, -1);
    // The text "x" is no number, and a lenient read turns it into 0 instead of throwing.
    const LightlinkInfo sparse = parse<LightlinkInfo>(R"({"fileid":"9007199254740993","fsize":"x"})");
    EXPECT_EQ(sparse.clicked, 0);
    EXPECT_EQ(sparse.fsize, 0);
    EXPECT_EQ(sparse.fileid, "9007199254740993");
    // Even the outer type is lenient for a share link: an array is read as an object without keys,
    // where GroupInfo reports kNotObject.
    EXPECT_EQ(parse<LightlinkInfo>("[1,2]").clicked, 0);

    EXPECT_EQ(parse<QrLoginInfo>(R"({"action":"confirm"})").action, "confirm");
    EXPECT_EQ(outcome(R"({"action":1})",
                      [](const JsonQtValue& v) { return QrLoginInfo::fromJsonObject(v).action; }),
              kNotString);
}

// ---------------------------------------------------------------------------------------------
// List tags: all of them read required lists.

template <typename Tag, typename T>
std::string runTag(const JsonQtValue& answer) {
    // Declared outside the try block so that the handler can still count the elements stored
    // before the failure.
    std::vector<T> out;
    try {
        Tag::fromJsonObject(answer, out);
    } catch (const std::exception& e) {
        // Builds the same "error: ..." text that the kNo... and kNot... constants hold, then adds
        // the count. As the exception is caught here, outcome sees an ordinary return value and
        // puts "=" in front, hence expectations such as "=" + kNoKey + " after 0".
        return "error: " + std::string(e.what()) + " after " + std::to_string(out.size());
    }
    return std::to_string(out.size());
}

TEST(DocV1GroupTags, EveryTagReadsARequiredList) {
    // Each row gives one list tag its key, an element that parses and one that does not. In the
    // GroupTypeInfos row the bad element also lacks keys, yet kNotInt64 is expected, because
    // created_count is read before them. In the GroupInfos row an empty array as an element is a
    // fault, not an absent group.
    const struct {
        const char* tag;
        std::function<std::string(const JsonQtValue&)> run;
        std::string key;
        std::string good;
        std::string bad;
        std::string withBad;  // the list good, good, bad
    } cases[] = {
        {"CardInfos", runTag<CardInfos, CardInfo>, "cards", kCard.json(), kCard.without("editor").json(),
         kNoKey + " after 2"},
        {"RemarkInfos", runTag<RemarkInfos, RemarkInfo>, "remarks", kRemark.json(),
         kRemark.with("actions", "[1]").json(), kNotString + " after 2"},
        {"GroupInfos", runTag<GroupInfos, GroupInfo>, "groups", R"({"group":{"name":"g"}})", "[]",
         kNotObject + " after 2"},
        {"GroupTypeInfos", runTag<GroupTypeInfos, GroupTypeInfo>, "creationinfos",
         R"({"group_type":"t","created_count":1,"free_count":1,"member_limit":1,"file_limit":1,"price":1})",
         R"({"group_type":"t","created_count":"one"})", kNotInt64 + " after 2"},
        {"GroupUserInfos", runTag<GroupUserInfos, GroupUserInfo>, "members",
         R"({"member":{"utype":"u","pic":"p","userid":"i","regtime":1,"role":"r","nickname":"n"}})",
         R"({"member":{}})", kNoKey + " after 2"},
        {"MessageInfos", runTag<MessageInfos, MessageInfo>, "messages", kMessage.json(),
         kMessage.without("card").json(), kNoKey + " after 2"},
        // Every field of a share link is lenient, so no element fails.
        {"LightlinkInfos", runTag<LightlinkInfos, LightlinkInfo>, "lightlinks", R"({"sid":"s"})", "\"link\"",
         "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::string list = "\"" + c.key + "\":";
        // A missing list and a null one are the same error; an empty array further down is the
        // valid way to say that there are no elements.
        EXPECT_EQ(outcome("{}", c.run), "=" + kNoKey + " after 0");
        EXPECT_EQ(outcome("{" + list + "null}", c.run), "=" + kNoKey + " after 0");
        EXPECT_EQ(outcome("{" + list + "{}}", c.run), "=" + kNotArray + " after 0");
        EXPECT_EQ(outcome("{" + list + "5}", c.run), "=" + kNotArray + " after 0");
        EXPECT_EQ(outcome("[1]", c.run), "=" + kNotObject + " after 0");
        EXPECT_EQ(outcome("{" + list + "[]}", c.run), "=0");
        EXPECT_EQ(outcome("{" + list + "[" + c.good + "," + c.good + "]}", c.run), "=2");
        // Elements are stored one at a time, so a fault in the third leaves the first two in the
        // output. A tag that filled a temporary list and swapped it in at the end would report
        // "after 0" instead. Share links do not fail on the text element and end with 3.
        EXPECT_EQ(outcome("{" + list + "[" + c.good + "," + c.good + "," + c.bad + "]}", c.run),
                  "=" + c.withBad);
    }
}

TEST(DocV1GroupTags, ElementsKeepArrayOrder) {
    JsonQtDocument doc;
    ASSERT_TRUE(doc.parse(R"({"lightlinks":[{"sid":"1"},{"sid":"2"},{"sid":"3"}]})"));
    std::vector<LightlinkInfo> links;
    LightlinkInfos::fromJsonObject(doc.root(), links);
    // Must stop the test on a mismatch, since the next line indexes three elements without a
    // bounds check.
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].sid + links[1].sid + links[2].sid, "123");
}

// ---------------------------------------------------------------------------------------------
// Special members.

TEST(DocV1GroupSpecialMembers, CardFileDeletesThroughItsBase) {
    // The base pointer is what matters: releasing it has to reach the CardFileInfo destructor
    // through the virtual one. The creator's nickname is too long for the inline buffer of common
    // std::string implementations, so it occupies heap memory that a skipped destructor would
    // leak.
    std::unique_ptr<FileInfo> file = std::make_unique<CardFileInfo>(parse<CardFileInfo>(kCardFile.json()));
    EXPECT_EQ(file->fname, "minutes of the weekly meeting.docx");
    // The pointer cast yields null on a wrong type, so it is asserted before the reference cast,
    // which would throw std::bad_cast.
    ASSERT_NE(dynamic_cast<CardFileInfo*>(file.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CardFileInfo&>(*file).creator.nickname, "a rather long creator nickname");
    // Under the leak checker a destructor that skipped the creator's texts would show here.
    file.reset();
}

// Copies are member by member: the records' special members are defaulted.
static_assert(std::is_copy_constructible<CardInfo>::value && std::is_copy_assignable<CardInfo>::value &&
                  std::is_copy_constructible<CardFileInfo>::value &&
                  std::is_copy_assignable<CardFileInfo>::value &&
                  std::is_copy_constructible<MessageInfo>::value &&
                  std::is_copy_assignable<MessageInfo>::value &&
                  std::is_copy_constructible<LightlinkInfo>::value &&
                  std::is_copy_assignable<LightlinkInfo>::value,
              "records are values");

}  // namespace
}  // namespace pellora
