/*
 * Turns JSON answers into record objects and pins, field by field, what the readers accept,
 * default or reject. Const fixtures hold well-formed records; the tests copy one with a member
 * changed or dropped, wrap it the way an answer would, and compare the parsed record or a
 * flattened text of it. That flattened text starts with "=" on success and is the error text
 * otherwise, so one string comparison covers both results. Single fields are checked through the
 * case tables of checkKinds, whole lists through runTag. The tests share nothing but the fixtures
 * and can run in any order, while compile-time assertions guard the class shapes.
 */
#include "core/json/JsonQtDocument.h"
#include "model/FileV3Tags.h"
#include "pellora/BatchResultV3.h"
#include "pellora/CorpMemberInfo.h"
#include "pellora/FileHistoryInfo.h"
#include "pellora/FileInfoV3.h"
#include "pellora/ReadMemoryInfo.h"
#include "pellora/RecoveryInfo.h"
#include "pellora/RoamingInfo.h"
#include "pellora/RoamingInfoV3.h"
#include "pellora/SearchFilesResult.h"
#include "support/JsonFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace pellora {
namespace {

// Owning a V3 record through unique_ptr<RoamingInfo>, as the last test does, deletes it through
// the base. Without a virtual destructor that would be undefined behaviour, so the build stops
// here before a test can run. The base relation is checked too, because a virtual destructor alone
// would not allow the pointer conversion.
static_assert(std::has_virtual_destructor<RoamingInfoV3>::value &&
                  std::is_base_of<RoamingInfo, RoamingInfoV3>::value,
              "V3 roaming records are deleted through their V1 base");
// A virtual function or virtual destructor added to one of these four records fails the build
// here. It also means that a type derived from one of them must not be deleted through a pointer
// to it.
static_assert(!std::is_polymorphic<FileInfoV3>::value && !std::is_polymorphic<FileHistoryInfo>::value &&
                  !std::is_polymorphic<ReadMemoryInfo>::value && !std::is_polymorphic<CorpMemberInfo>::value,
              "only the roaming record is polymorphic");
// A std::string, or another member with its own copy or destructor, breaks this. A trivial default
// constructor is not asked for, so members may still carry initial values, and the Defaults test
// needs those to see zeros.
static_assert(std::is_trivially_copyable<UserAcl>::value && std::is_trivially_destructible<UserAcl>::value,
              "all-number records stay trivial");
// This also depends on the ACL member: a non-trivial field added to the ACL would make Permission
// fail as well.
static_assert(std::is_trivially_copyable<Permission>::value &&
                  std::is_trivially_destructible<Permission>::value,
              "all-number records stay trivial");
static_assert(std::is_trivially_copyable<BatchProgress>::value &&
                  std::is_trivially_destructible<BatchProgress>::value,
              "all-number records stay trivial");

using namespace test;

// 2^53 + 1: no double holds it, so only an exact path keeps it.
const char* const kBigId = "9007199254740993";
// The same number for records that hold the id as an integer. A detour through double would round
// 9007199254740993 to 9007199254740992, and the equality checks in LargeIdsStayExact would catch
// that difference of one.
const long long kBigIdValue = 9007199254740993LL;

// Lets Tag find the array inside the root value and append one Record per element. Neither type
// can be deduced from the string argument, so callers name both.
template <typename Tag, typename Record>
std::vector<Record> parseList(const std::string& json) {
    JsonQtDocument doc;
    // ASSERT_TRUE would not compile here, since it returns nothing from a function that must
    // return a vector. After a failed parse the function therefore goes on, and the text that
    // failed is printed with the failure.
    EXPECT_TRUE(doc.parse(json)) << json;
    std::vector<Record> out;
    Tag::fromJsonObject(doc.root(), out);
    return out;
}

// --- fixtures, as the service sends them -------------------------------------------------------

const Obj kCreator{{"id", "1001"}, {"name", "\"Wen Li\""}, {"avatar", "\"https://a.example/1001.png\""}};
// Fixture values are raw JSON text, not C++ values: "1002" becomes a number in the answer, while a
// text needs its own escaped quotes. Leaving these out changes the kind under test or makes the
// JSON invalid.
const Obj kModifier{{"id", "1002"}, {"name", "\"Zhou Min\""}, {"avatar", "\"https://a.example/1002.png\""}};
// The members mix kinds: share is a text and secret a boolean, the rest are numbers. All of them
// must land as plain 0 or 1 in UserAcl, where FileListAnswer checks them in this same order.
const Obj kAcl{{"read", "1"},   {"new_empty", "1"}, {"upload", "1"},   {"update", "0"},
               {"rename", "1"}, {"move", "0"},      {"copy", "1"},     {"share", "\"1\""},
               {"delete", "0"}, {"download", "1"},  {"secret", "true"}};

// Embeds kCreator, kModifier and kAcl as text while it is being initialised. Globals in one source
// file are initialised in order of definition, so those three must stay above it. Times come in
// both forms, ctime as the number 1600000000 and mtime as the text "1600000500", and both must
// read as integers.
const Obj kFileV3{{"id", "300001"},
                  {"groupid", "\"45\""},
                  {"parentid", "0"},
                  {"fname", "\"Quarterly report.docx\""},
                  {"fsize", "20480"},
                  {"ftype", "\"file\""},
                  {"ctime", "1600000000"},
                  {"mtime", "\"1600000500\""},
                  {"store", "3"},
                  {"fver", "7"},
                  {"fsha", "\"0a4d55a8d778e5022fab701977c5d840bbc486d0\""},
                  {"storeid", "\"sto-77\""},
                  {"deleted", "false"},
                  {"secure_guid", "\"g-1\""},
                  {"creator", kCreator.json()},
                  {"modifier", kModifier.json()},
                  {"user_acl", kAcl.json()},
                  {"labels",
                   "[{\"labelid\":\"l1\",\"name\":\"Star\",\"type\":\"system\",\"ctime\":1600000001},"
                   "{\"labelid\":7,\"name\":\"Team\"}]"},
                  {"highlight", "{\"file_content\":[\"a\",1],\"file_name\":[\"b\"]}"}};

// Only what every file must carry.
const Obj kBareFileV3{{"id", "2"},
                      {"groupid", "3"},
                      {"parentid", "4"},
                      {"fname", "\"f\""},
                      {"fsize", "0"},
                      {"ftype", "\"folder\""},
                      {"ctime", "1"},
                      {"mtime", "2"},
                      {"store", "0"},
                      {"fver", "1"},
                      {"fsha", "\"\""},
                      {"storeid", "\"\""},
                      {"deleted", "\"TRUE\""}};

// is_tmp is the number 1 and deleted the text "1", and both must read as true. external is present
// but empty, which gives the same result as its default.
const Obj kRoamingV3{{"roamingid", "\"r-9\""},
                     {"fileid", "\"300001\""},
                     {"app_type", "\"jov\""},
                     {"operation", "\"open\""},
                     {"name", "\"Plan.xlsx\""},
                     {"original_device_id", "\"dev-1\""},
                     {"original_device_name", "\"Office PC\""},
                     {"original_device_type", "\"windows\""},
                     {"current_device_id", "\"dev-2\""},
                     {"current_device_name", "\"Laptop\""},
                     {"current_device_type", "\"linux\""},
                     {"ctime", "1600000000"},
                     {"collection_time", "1600000100"},
                     {"file_ctime", "1590000000"},
                     {"status", "\"normal\""},
                     {"path", "\"/docs/Plan.xlsx\""},
                     {"size", "4096"},
                     {"userid", "\"u-5\""},
                     {"is_tmp", "1"},
                     {"file_src", "\"cloud\""},
                     {"moved_to_group", "\"g-2\""},
                     {"external", "\"\""},
                     {"deleted", "\"1\""},
                     {"mtime", "1600000200"},
                     {"b64fname", "\"UGxhbi54bHN4\""},
                     {"file_src_type", "\"group\""},
                     {"opv", "12"},
                     {"summary", "\"first lines\""},
                     {"thumbnail", "\"https://t.example/9.png\""}};

// kCreator would not do here: it has no corpid, and a history creator without one is an error. The
// modifier lacks an id, which is allowed, and gives its corpid as text.
const Obj kHistory{{"id", "88"},
                   {"fileid", "300001"},
                   {"groupid", "\"45\""},
                   {"parentid", "0"},
                   {"fname", "\"Quarterly report.docx\""},
                   {"fsize", "10240"},
                   {"ftype", "\"file\""},
                   {"mtime", "1600000400"},
                   {"store", "3"},
                   {"fver", "6"},
                   {"fsha", "\"aa\""},
                   {"storeid", "\"sto-76\""},
                   {"deleted", "false"},
                   {"creator", "{\"id\":1001,\"name\":\"Wen Li\",\"avatar\":\"a1\",\"corpid\":42}"},
                   {"modifier", "{\"name\":\"Zhou Min\",\"avatar\":\"a2\",\"corpid\":\"43\"}"},
                   {"reason", "2"}};

// parentid, groupid and fileid are sent as numbers and kept as text. They are also the members
// that a later test drops without causing an error.
const Obj kRecovery{{"fsha", "\"bb\""},       {"ctime", "1600000000"}, {"parentid", "0"},
                    {"fsize", "512"},         {"fver", "2"},           {"ftype", "\"file\""},
                    {"fname", "\"old.txt\""}, {"mtime", "1600000900"}, {"groupid", "45"},
                    {"fileid", "300002"}};

// birthday is a text read into a number and comment a number read into a text, so both conversions
// are covered. extends is a nested object whose email and phone become direct fields of the member
// record.
const Obj kCorpMember{{"nickname", "\"Wen\""},
                      {"avatar", "\"a\""},
                      {"sex", "\"f\""},
                      {"status", "\"active\""},
                      {"birthday", "\"631152000\""},
                      {"teamid", "9"},
                      {"corpid", "42"},
                      {"deptid", "7"},
                      {"userid", "1001"},
                      {"role", "\"admin\""},
                      {"title", "\"Lead\""},
                      {"comment", "3"},
                      {"ctime", "1500000000"},
                      {"order", "2"},
                      {"account", "\"wen@corp\""},
                      {"extends", "{\"email\":\"wen@corp.example\",\"phone\":\"13800000000\"}"}};

// id and corpid are numbers kept as text and may be absent. Dropping name or phone makes the
// record fail.
const Obj kSearchUser{{"id", "1001"},         {"name", "\"Wen Li\""}, {"phone", "\"138\""},
                      {"email", "\"w@e.x\""}, {"avatar", "\"a\""},    {"corpid", "42"}};

// Both ids are integers in this record, unlike the text ids of a file. The fileid of 0 is a real
// value and not a missing one: dropping the member is an error. kAcl has to be defined before this
// line.
const Obj kPermission{{"groupid", "45"}, {"fileid", "0"}, {"user_acl", kAcl.json()}};

// --- records from realistic answers ------------------------------------------------------------

TEST(V3FileRecords, FileListAnswer) {
    // The full record comes first and the bare one second. One answer thus shows how fields are
    // converted, what optional ones default to, and that the second record takes nothing over from
    // the first.
    const auto files =
        parseList<FileInfosV3, FileInfoV3>("{\"files\":[" + kFileV3.json() + "," + kBareFileV3.json() + "]}");
    // A wrong count must end the test here, because the lines below index the vector and would
    // read past its end.
    ASSERT_EQ(files.size(), 2u);

    const FileInfoV3& f = files[0];
    // The fixture sends id as the number 300001 and groupid as the text "45". Both are kept as
    // text, hence the string comparisons.
    EXPECT_EQ(f.id, "300001");
    EXPECT_EQ(f.groupid, "45");
    EXPECT_EQ(f.parentid, "0");
    EXPECT_EQ(f.fname, "Quarterly report.docx");
    EXPECT_EQ(f.fsize, 20480);
    EXPECT_EQ(f.ftype, "file");
    EXPECT_EQ(f.ctime, 1600000000);
    EXPECT_EQ(f.mtime, 1600000500);
    EXPECT_EQ(f.store, 3);
    EXPECT_EQ(f.fver, 7);
    EXPECT_EQ(f.fsha, "0a4d55a8d778e5022fab701977c5d840bbc486d0");
    EXPECT_EQ(f.storeid, "sto-77");
    EXPECT_FALSE(f.deleted);
    EXPECT_EQ(f.secure_guid, "g-1");
    // creator and modifier are nested objects in the answer but flat fields in the record. Their
    // id is an integer here, while FileHistoryInfo keeps it as text.
    EXPECT_EQ(f.creator_id, 1001);
    EXPECT_EQ(f.creator_name, "Wen Li");
    EXPECT_EQ(f.creator_avatar, "https://a.example/1001.png");
    EXPECT_EQ(f.modifier_id, 1002);
    EXPECT_EQ(f.modifier_name, "Zhou Min");
    EXPECT_EQ(f.modifier_avatar, "https://a.example/1002.png");
    const UserAcl& acl = f.user_acl;
    // The extra parentheses keep the commas between the braces from splitting the macro arguments.
    // One comparison covers all eleven flags and prints the whole row on a mismatch. The eighth
    // value comes from the text "1" and the last from true. del holds the JSON member "delete",
    // whose name is a C++ keyword.
    EXPECT_EQ((std::vector<long long>{acl.read, acl.new_empty, acl.upload, acl.update, acl.rename, acl.move,
                                      acl.copy, acl.share, acl.del, acl.download, acl.secret}),
              (std::vector<long long>{1, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1}));
    ASSERT_EQ(f.labels.size(), 2u);
    EXPECT_EQ(f.labels[0].labelid, "l1");
    EXPECT_EQ(f.labels[0].name, "Star");
    EXPECT_EQ(f.labels[0].type, "system");
    EXPECT_EQ(f.labels[0].ctime, 1600000001);
    // The second label has just a labelid and a name. Its number 7 becomes the text "7", and the
    // missing type and ctime stay empty and 0 instead of failing.
    EXPECT_EQ(f.labels[1].labelid, "7");
    EXPECT_EQ(f.labels[1].type, "");
    EXPECT_EQ(f.labels[1].ctime, 0);
    // The second element is a number in the JSON and is turned into text, so the list keeps both
    // entries.
    EXPECT_EQ(f.file_content, (std::vector<std::string>{"a", "1"}));
    EXPECT_EQ(f.file_name, (std::vector<std::string>{"b"}));

    const FileInfoV3& bare = files[1];
    EXPECT_EQ(bare.id, "2");
    EXPECT_EQ(bare.groupid, "3");
    EXPECT_EQ(bare.parentid, "4");
    // The answer holds the text "TRUE", so this needs a reader that takes boolean texts in upper
    // case.
    EXPECT_TRUE(bare.deleted);
    // None of the members checked from here on is in the answer. An absent creator, modifier, ACL
    // or highlight leaves zeros, empty texts and empty lists, and does not fail the record.
    EXPECT_EQ(bare.secure_guid, "");
    EXPECT_EQ(bare.creator_id, 0);
    EXPECT_EQ(bare.creator_name, "");
    EXPECT_EQ(bare.modifier_avatar, "");
    EXPECT_EQ(bare.user_acl.read, 0);
    EXPECT_TRUE(bare.labels.empty());
    EXPECT_TRUE(bare.file_content.empty());
    EXPECT_TRUE(bare.file_name.empty());
}

TEST(V3FileRecords, RoamingListAnswerReadsEverythingFromTheRecordItself) {
    // "result" and "roaminginfo" beside the fields are no wrapper for V3 records.
    const Obj decorated =
        kRoamingV3.with("result", "\"ok\"").with("roaminginfo", "{\"roamingid\":\"other\"}");
    const auto list = parseList<RoamingInfosV3, RoamingInfoV3>("{\"roamings\":[" + decorated.json() + "]}");
    ASSERT_EQ(list.size(), 1u);
    const RoamingInfoV3& r = list[0];
    // The answer says "ok", yet the field stays empty, so the V3 reader does not take it over. The
    // next check shows that the nested record with roamingid "other" is not entered either.
    EXPECT_EQ(r.result, "");
    EXPECT_EQ(r.roamingid, "r-9");
    EXPECT_EQ(r.fileid, "300001");
    EXPECT_EQ(r.app_type, "jov");
    EXPECT_EQ(r.operation, "open");
    EXPECT_EQ(r.name, "Plan.xlsx");
    EXPECT_EQ(r.original_device_id, "dev-1");
    EXPECT_EQ(r.original_device_name, "Office PC");
    EXPECT_EQ(r.original_device_type, "windows");
    EXPECT_EQ(r.current_device_id, "dev-2");
    EXPECT_EQ(r.current_device_name, "Laptop");
    EXPECT_EQ(r.current_device_type, "linux");
    EXPECT_EQ(r.ctime, 1600000000);
    EXPECT_EQ(r.collection_time, 1600000100);
    EXPECT_EQ(r.file_ctime, 1590000000);
    EXPECT_EQ(r.status, "normal");
    EXPECT_EQ(r.path, "/docs/Plan.xlsx");
    EXPECT_EQ(r.size, 4096);
    EXPECT_EQ(r.userid, "u-5");
    EXPECT_TRUE(r.is_tmp);
    EXPECT_EQ(r.file_src, "cloud");
    EXPECT_EQ(r.moved_to_group, "g-2");
    EXPECT_EQ(r.external, "");
    EXPECT_TRUE(r.deleted);
    EXPECT_EQ(r.mtime, 1600000200);
    EXPECT_EQ(r.b64fname, "UGxhbi54bHN4");
    EXPECT_EQ(r.file_src_type, "group");
    EXPECT_EQ(r.opv, 12);
    EXPECT_EQ(r.summary, "first lines");
    EXPECT_EQ(r.thumbnail, "https://t.example/9.png");
}

// The V3 record reads the V1 fields exactly as the V1 record does, failures included.
TEST(V3FileRecords, RoamingBaseFieldsMatchTheV1Record) {
    // The V1 reader is given the record inside a "roaminginfo" member, while the V3 reader below
    // gets the same text bare. Joining the fields with "|" lets one comparison cover them all, and
    // outcome turns a failure into text that is compared the same way.
    const auto v1 = [](const std::string& record) {
        return outcome("{\"roaminginfo\":" + record + "}", [](const JsonQtValue& json) {
            const RoamingInfo r = RoamingInfo::fromJsonObject(json);
            return r.roamingid + "|" + r.current_device_name + "|" + r.current_device_type + "|" +
                   std::to_string(r.size) + "|" + std::to_string(r.is_tmp) + "|" + std::to_string(r.deleted) +
                   "|" + std::to_string(r.mtime) + "|" + r.moved_to_group;
        });
    };
    // Must join the same fields in the same order as the V1 lambda. A field added to just one of
    // them makes each variant that reads successfully differ.
    const auto v3 = [](const std::string& record) {
        return outcome(record, [](const JsonQtValue& json) {
            const RoamingInfoV3 r = RoamingInfoV3::fromJsonObject(json);
            return r.roamingid + "|" + r.current_device_name + "|" + r.current_device_type + "|" +
                   std::to_string(r.size) + "|" + std::to_string(r.is_tmp) + "|" + std::to_string(r.deleted) +
                   "|" + std::to_string(r.mtime) + "|" + r.moved_to_group;
        });
    };
    // Each variant is a changed copy; the fixture itself stays as it is. They cover other flag
    // values, absent members, wrong kinds and null. No expected values are written down, because
    // the V1 result, error text included, is the reference.
    const Obj variants[] = {
        kRoamingV3,
        kRoamingV3.with("is_tmp", "2").with("deleted", "1").without("mtime").with("moved_to_group", "5"),
        kRoamingV3.without("current_device_name").with("current_device_type", "7"),
        kRoamingV3.without("userid").with("size", "\"big\""),
        kRoamingV3.with("is_tmp", "\"x\""),
        kRoamingV3.without("roamingid"),
        kRoamingV3.with("file_src", "null"),
    };
    for (const Obj& variant : variants) {
        EXPECT_EQ(v3(variant.json()), v1(variant.json())) << variant.json();
    }
    // Agreement alone would also hold if both readers gave some other result, so one outcome is
    // fixed here. With current_device_name absent and current_device_type set to 7, the error
    // reported is the wrong kind of the type and not the absent name.
    EXPECT_EQ(v3(kRoamingV3.without("current_device_name").with("current_device_type", "7").json()),
              kNotString);
}

TEST(V3FileRecords, HistoryAnswer) {
    std::vector<FileHistoryInfo> list;
    JsonQtDocument doc;
    ASSERT_TRUE(doc.parse("{\"histories\":[" + kHistory.json() + "]}"));
    // FileHistoryInfo offers its list reader as an overload next to the one for a single record,
    // with no separate tag type. It looks for the array under "histories" and appends to the
    // vector it is given.
    FileHistoryInfo::fromJsonObject(doc.root(), list);
    ASSERT_EQ(list.size(), 1u);
    const FileHistoryInfo& h = list[0];
    EXPECT_EQ(h.id, "88");
    EXPECT_EQ(h.fileid, "300001");
    EXPECT_EQ(h.groupid, "45");
    EXPECT_EQ(h.parentid, "0");
    EXPECT_EQ(h.fname, "Quarterly report.docx");
    EXPECT_EQ(h.fsize, 10240);
    EXPECT_EQ(h.ftype, "file");
    EXPECT_EQ(h.mtime, 1600000400);
    EXPECT_EQ(h.store, 3);
    EXPECT_EQ(h.fver, 6);
    EXPECT_EQ(h.fsha, "aa");
    EXPECT_EQ(h.storeid, "sto-76");
    EXPECT_FALSE(h.deleted);
    // History records keep a person's id and corpid as text, so the number 1001 compares as
    // "1001". The modifier has no id in the fixture, and that gives an empty text further down,
    // not "0".
    EXPECT_EQ(h.creator_id, "1001");
    EXPECT_EQ(h.creator_name, "Wen Li");
    EXPECT_EQ(h.creator_avatar, "a1");
    EXPECT_EQ(h.creator_corpid, "42");
    EXPECT_EQ(h.modifier_id, "");
    EXPECT_EQ(h.modifier_name, "Zhou Min");
    EXPECT_EQ(h.modifier_avatar, "a2");
    EXPECT_EQ(h.modifier_corpid, "43");
    // Sent as the number 2 and kept as text. Unlike the record's own id, it has to be present.
    EXPECT_EQ(h.reason, "2");
}

TEST(V3FileRecords, RecycleBinAnswerBareOrWrapped) {
    // Both forms are built from this one array text, so a difference between the two lists can
    // come only from how the tag finds the array.
    const std::string files =
        "[" + kRecovery.json() + "," + kRecovery.with("fname", "\"two.txt\"").json() + "]";
    const auto bare = parseList<RecoveryInfos, RecoveryInfo>(files);
    const auto wrapped = parseList<RecoveryInfos, RecoveryInfo>("{\"fileinfo\":" + files + "}");
    ASSERT_EQ(bare.size(), 2u);
    ASSERT_EQ(wrapped.size(), 2u);
    // Taking pointers avoids copying the vectors into the initializer list. The second record
    // differs in fname alone, which is enough to show that array order is kept.
    for (const auto* list : {&bare, &wrapped}) {
        const RecoveryInfo& r = (*list)[0];
        EXPECT_EQ(r.fsha, "bb");
        EXPECT_EQ(r.ctime, 1600000000);
        EXPECT_EQ(r.parentid, "0");
        EXPECT_EQ(r.fsize, 512);
        EXPECT_EQ(r.fver, 2);
        EXPECT_EQ(r.ftype, "file");
        EXPECT_EQ(r.fname, "old.txt");
        EXPECT_EQ(r.mtime, 1600000900);
        EXPECT_EQ(r.groupid, "45");
        EXPECT_EQ(r.fileid, "300002");
        EXPECT_EQ((*list)[1].fname, "two.txt");
    }
}

TEST(V3FileRecords, CompanyMembersAnswer) {
    std::vector<CorpMemberInfo> members;
    JsonQtDocument doc;
    // The answer is itself the array here, with no member around it.
    ASSERT_TRUE(doc.parse("[" + kCorpMember.json() + "," + kCorpMember.with("extends", "null").json() + "]"));
    CorpMemberInfo::fromJsonObject(doc.root(), members);
    ASSERT_EQ(members.size(), 2u);
    const CorpMemberInfo& m = members[0];
    EXPECT_EQ(m.nickname, "Wen");
    EXPECT_EQ(m.avatar, "a");
    EXPECT_EQ(m.sex, "f");
    EXPECT_EQ(m.status, "active");
    EXPECT_EQ(m.birthday, 631152000);
    EXPECT_EQ(m.teamid, 9);
    EXPECT_EQ(m.corpid, 42);
    EXPECT_EQ(m.deptid, 7);
    EXPECT_EQ(m.userid, 1001);
    EXPECT_EQ(m.role, "admin");
    EXPECT_EQ(m.title, "Lead");
    EXPECT_EQ(m.comment, "3");
    EXPECT_EQ(m.ctime, 1500000000);
    EXPECT_EQ(m.order, 2);
    EXPECT_EQ(m.account, "wen@corp");
    EXPECT_EQ(m.email, "wen@corp.example");
    EXPECT_EQ(m.phone, "13800000000");
    // A null "extends" leaves both nested fields empty. The account check shows that the rest of
    // the record is still read.
    EXPECT_EQ(members[1].email, "");
    EXPECT_EQ(members[1].phone, "");
    EXPECT_EQ(members[1].account, "wen@corp");
}

TEST(V3FileRecords, SearchAnswers) {
    const auto users = parseList<SearchUserInfos, SearchUserInfo>("{\"users\":[" + kSearchUser.json() + "]}");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].id, "1001");
    EXPECT_EQ(users[0].name, "Wen Li");
    EXPECT_EQ(users[0].phone, "138");
    EXPECT_EQ(users[0].email, "w@e.x");
    EXPECT_EQ(users[0].avatar, "a");
    EXPECT_EQ(users[0].corpid, "42");

    // The counters sit beside the list, and total comes as the text "31", which has to read as the
    // integer 31.
    const auto found =
        parse<SearchFilesResult>("{\"status\":1,\"total\":\"31\",\"files\":[" + kBareFileV3.json() + "]}");
    EXPECT_EQ(found.status, 1);
    EXPECT_EQ(found.total, 31);
    ASSERT_EQ(found.files.size(), 1u);
    EXPECT_EQ(found.files[0].id, "2");

    // A "files" member of the wrong kind gives an empty list and no error, and the absent counters
    // fall back to 0.
    const auto none = parse<SearchFilesResult>("{\"files\":{}}");
    EXPECT_TRUE(none.files.empty());
    EXPECT_EQ(none.total, 0);
    EXPECT_EQ(none.status, 0);

    // etime comes as a text and status as a boolean. Both are stored as integers, so true turns
    // into 1.
    const auto switched =
        parse<SearchSwitchInfo>("{\"userid\":1001,\"ctime\":1,\"mtime\":2,\"etime\":\"3\",\"status\":true}");
    EXPECT_EQ(switched.userid, "1001");
    EXPECT_EQ(switched.ctime, 1);
    EXPECT_EQ(switched.mtime, 2);
    EXPECT_EQ(switched.etime, 3);
    EXPECT_EQ(switched.status, 1);
}

TEST(V3FileRecords, BatchAnswers) {
    // The task id is sent as a number and kept as text.
    const auto started = parse<BatchResultV3>("{\"result\":\"ok\",\"taskid\":987654}");
    EXPECT_EQ(started.taskid, "987654");
    EXPECT_EQ(started.result, "ok");

    // done takes a boolean or its text, such as "False". The number 1 in the last check is neither
    // and quietly reads as false, whereas the same number in a file's "deleted" is an error. An
    // unreadable progress such as "x" gives 0.
    const auto running = parse<BatchProgress>("{\"done\":\"False\",\"progress\":40}");
    EXPECT_FALSE(running.done);
    EXPECT_EQ(running.progress, 40);
    const auto finished = parse<BatchProgress>("{\"done\":true,\"progress\":\"x\"}");
    EXPECT_TRUE(finished.done);
    EXPECT_EQ(finished.progress, 0);
    const auto odd = parse<BatchProgress>("{\"done\":1}");
    EXPECT_FALSE(odd.done);
}

TEST(V3FileRecords, PermissionsAnswer) {
    const auto list = parseList<Permissions, Permission>("{\"permission\":[" + kPermission.json() + "," +
                                                         kPermission.with("user_acl", "null").json() + "]}");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].groupid, 45);
    EXPECT_EQ(list[0].fileid, 0);
    EXPECT_EQ(list[0].user_acl.secret, 1);
    EXPECT_EQ(list[0].user_acl.share, 1);
    // A null ACL counts as absent and leaves zeros. The empty object in the next check is
    // different: it is present, so its missing members are an error for the whole permission.
    EXPECT_EQ(list[1].user_acl.read, 0);
    EXPECT_EQ(outcome(kPermission.with("user_acl", "{}").json(),
                      [](const JsonQtValue& json) {
                          return std::to_string(Permission::fromJsonObject(json).fileid);
                      }),
              kNoKey);
}

// Ids beyond 2^53 stay exact, whether the record keeps them as text or as a number.
TEST(V3FileRecords, LargeIdsStayExact) {
    // The large id goes in as a bare number, as a quoted text and as the nested creator's number,
    // which ends in an integer field. Each of the three paths must do without double.
    const auto file = parse<FileInfoV3>(kFileV3.with("id", kBigId)
                                            .with("groupid", std::string("\"") + kBigId + "\"")
                                            .with("creator", kCreator.with("id", kBigId).json())
                                            .json());
    // id is a std::string, so this compares characters with the C string and not addresses.
    EXPECT_EQ(file.id, kBigId);
    EXPECT_EQ(file.groupid, kBigId);
    EXPECT_EQ(file.creator_id, kBigIdValue);

    const auto permission =
        parse<Permission>(kPermission.with("groupid", kBigId).with("fileid", kBigId).json());
    EXPECT_EQ(permission.groupid, kBigIdValue);
    EXPECT_EQ(permission.fileid, kBigIdValue);

    // The creator is written out to place the large corpid as a bare number, which the record
    // keeps as text. The first literal is wrapped in std::string because two C strings cannot be
    // joined with +.
    const auto history = parse<FileHistoryInfo>(
        kHistory.with("id", kBigId)
            .with("creator", std::string("{\"name\":\"n\",\"avatar\":\"v\",\"corpid\":") + kBigId + "}")
            .json());
    EXPECT_EQ(history.id, kBigId);
    EXPECT_EQ(history.creator_corpid, kBigId);

    const auto member =
        parse<CorpMemberInfo>(kCorpMember.with("userid", kBigId).with("corpid", kBigId).json());
    EXPECT_EQ(member.userid, kBigIdValue);
    EXPECT_EQ(member.corpid, kBigIdValue);

    const auto recovery =
        parse<RecoveryInfo>(kRecovery.with("fileid", kBigId).with("groupid", kBigId).json());
    EXPECT_EQ(recovery.fileid, kBigId);
    EXPECT_EQ(recovery.groupid, kBigId);

    const auto user = parse<SearchUserInfo>(kSearchUser.with("id", kBigId).json());
    EXPECT_EQ(user.id, kBigId);
}

// --- reading position --------------------------------------------------------------------------

std::string readMemory(const std::string& json) {
    // Puts all fields into one line in a fixed order. "f" is the file id given by the caller and
    // not part of the answer, so it shows up only when a position was recorded. std::to_string
    // prints six decimals, hence 1.500000 in the table for an offset of 1.5.
    return outcome(json, [](const JsonQtValue& answer) {
        const ReadMemoryInfo m = ReadMemoryInfo::fromJsonObject(answer, "f");
        return m.fileid + "|" + m.type + "|" + m.device + "|" + std::to_string(m.mtime) + "|" +
               std::to_string(m.pageindex) + "|" + std::to_string(m.gcp) + "|" + std::to_string(m.edit_gcp) +
               "|" + std::to_string(m.offset_x) + "|" + std::to_string(m.offset_y) + "|" +
               std::to_string(m.zoom) + "|" + m.content_type + "|" + m.view_type;
    });
}

TEST(V3FileRecords, ReadingPositionLevels) {
    // What an answer without a recorded position gives: even the file id stays empty, the counters
    // are 0 and zoom is 1. A recorded position with absent members looks different, because
    // pageindex, gcp and edit_gcp are then -1.
    const std::string none = "=|||0|0|0|0|0.000000|0.000000|1.000000||";
    // The full path is "value", "read_memory", "data", with mtime beside the first. When a level
    // is absent or null, the reader goes on with the object it already has. If "value" is there, a
    // "read_memory" next to it is not looked at, so type is "v" and not "r". An mtime of 0 or -4
    // means no position, while an absent or unreadable one is an error. An unreadable zoom such as
    // "z" falls back to 1.
    const struct {
        std::string json;
        std::string expected;
    } cases[] = {
        {"{\"mtime\":5,\"value\":{\"read_memory\":{\"type\":\"t\",\"device\":\"d\",\"data\":{\"pageindex\":3}"
         "}}}",
         "=f|t|d|5|3|-1|-1|0.000000|0.000000|1.000000||"},
        // Every level optional: position and data in the answer itself.
        {"{\"mtime\":\"9\",\"type\":\"t\",\"device\":\"d\",\"gcp\":12,\"edit_gcp\":\"13\",\"offset_x\":1.5,"
         "\"offset_y\":\"-2.25\",\"zoom\":0.75,\"content_type\":\"doc\",\"view_type\":\"page\",\"pageindex\":"
         "2}",
         "=f|t|d|9|2|12|13|1.500000|-2.250000|0.750000|doc|page"},
        // "read_memory" without "value"; type and device only count at the position level.
        {"{\"mtime\":5,\"read_memory\":{\"type\":\"t\",\"data\":{\"type\":\"x\",\"device\":\"y\",\"zoom\":"
         "\"z\"}}}",
         "=f|t||5|-1|-1|-1|0.000000|0.000000|1.000000||"},
        // Null levels are skipped.
        {"{\"mtime\":5,\"value\":null,\"read_memory\":{\"device\":\"d\",\"data\":null,\"pageindex\":4}}",
         "=f||d|5|4|-1|-1|0.000000|0.000000|1.000000||"},
        // "value" wins over a "read_memory" beside it.
        {"{\"mtime\":5,\"value\":{\"type\":\"v\"},\"read_memory\":{\"type\":\"r\"}}",
         "=f|v||5|-1|-1|-1|0.000000|0.000000|1.000000||"},
        // No position recorded yet.
        {"{\"mtime\":0,\"data\":{\"pageindex\":3}}", none},
        {"{\"mtime\":-4,\"type\":\"t\"}", none},
        {"{}", kNoKey},
        {"{\"mtime\":\"soon\"}", kNotInt64},
        {"[1]", kNotObject},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readMemory(c.json), c.expected) << c.json;
    }
}

// --- reading kinds -----------------------------------------------------------------------------

struct KindCase {
    // Also handed to the show function to choose what is printed, so it must have an entry in that
    // function's table.
    std::string key;    // member replaced in the fixture
    // Only the pointer is kept. Text built on the fly, like the ACL without "secret", has to live
    // until checkKinds returns. That holds for temporaries created inside the call expression, but
    // not for those of an earlier statement.
    const char* value;  // its JSON, or nullptr to drop it
    // "=" followed by the shown value when the record reads, so "=" alone means success with an
    // empty value. Otherwise it is the error text.
    std::string expected;
};

// Callers have to name Record, because it cannot be deduced when a plain function such as
// showHistory is passed for a std::function.
template <typename Record>
void checkKinds(const Obj& fixture, const std::vector<KindCase>& cases,
                const std::function<std::string(const Record&, const std::string&)>& show) {
    for (const KindCase& c : cases) {
        // Each case starts again from the unchanged fixture, so one case cannot influence the
        // next.
        const Obj changed = c.value == nullptr ? fixture.without(c.key) : fixture.with(c.key, c.value);
        // Reading happens inside outcome, so a rejected field becomes the text to compare and the
        // loop goes on to the next case.
        const std::string got = outcome(changed.json(), [&](const JsonQtValue& json) {
            return show(Record::fromJsonObject(json), c.key);
        });
        // Streaming a null C string is undefined, so a dropped member is printed as a fixed word
        // instead.
        EXPECT_EQ(got, c.expected) << c.key << " = " << (c.value ? c.value : "(absent)");
    }
}

std::string showFile(const FileInfoV3& f, const std::string& key) {
    // Lists what can be shown but runs only the entry picked by key. The lambdas refer to f and
    // must not outlive this call. Entries for nested objects join several fields, so that a result
    // like "=0,," proves that none of them was filled.
    const std::map<std::string, std::function<std::string()>> fields = {
        {"id", [&] { return f.id; }},
        {"parentid", [&] { return f.parentid; }},
        {"fname", [&] { return f.fname; }},
        {"fsize", [&] { return std::to_string(f.fsize); }},
        {"deleted", [&] { return std::string(f.deleted ? "true" : "false"); }},
        {"secure_guid", [&] { return f.secure_guid; }},
        {"creator",
         [&] { return std::to_string(f.creator_id) + "," + f.creator_name + "," + f.creator_avatar; }},
        {"modifier", [&] { return std::to_string(f.modifier_id) + "," + f.modifier_name; }},
        {"user_acl",
         [&] { return std::to_string(f.user_acl.read) + "," + std::to_string(f.user_acl.secret); }},
        {"labels", [&] { return std::to_string(f.labels.size()); }},
        {"highlight",
         [&] { return std::to_string(f.file_content.size()) + "," + std::to_string(f.file_name.size()); }},
    };
    // at() throws std::out_of_range for an unknown key, and operator[] is not available on a const
    // map. A new key in the case table therefore needs an entry above.
    return fields.at(key)();
}

TEST(V3FileKinds, FileFields) {
    // Numbers and texts differ in strictness: for fsize the number 1.9 is cut to 1, while the text
    // "4.2" is an error because it is no whole number. For required members null means the same as
    // absent. A creator may be left out, but one with id and name and no avatar fails the record.
    // In "labels", 1 and null still count as two entries, whereas an object in place of the array
    // gives none.
    checkKinds<FileInfoV3>(kFileV3,
                           {
                               // id text
                               {"id", "123", "=123"},
                               {"id", "\"45\"", "=45"},
                               {"id", "-7", "=-7"},
                               {"id", "true", "=1"},
                               {"id", "\"abc\"", kNotInt64},
                               {"id", "\"4.5\"", kNotInt64},
                               {"id", "[1]", kNotInt64},
                               {"id", "null", kNoKey},
                               {"id", nullptr, kNoKey},
                               {"parentid", "0", "=0"},
                               // required text
                               {"fname", "\"\"", "="},
                               {"fname", "5", kNotString},
                               {"fname", "null", kNoKey},
                               {"fname", nullptr, kNoKey},
                               // required int64
                               {"fsize", "\"42\"", "=42"},
                               {"fsize", "1.9", "=1"},
                               {"fsize", "\"4.2\"", kNotInt64},
                               {"fsize", "{}", kNotInt64},
                               {"fsize", nullptr, kNoKey},
                               // required bool
                               {"deleted", "\"TRUE\"", "=true"},
                               {"deleted", "\"false\"", "=false"},
                               {"deleted", "1", kNotBool},
                               {"deleted", "\"yes\"", kNotBool},
                               {"deleted", nullptr, kNoKey},
                               // text
                               {"secure_guid", "42", "=42"},
                               {"secure_guid", "2.5", "=2.500000"},
                               {"secure_guid", "false", "=false"},
                               {"secure_guid", "{\"a\":[1]}", "={\"a\":[1]}"},
                               {"secure_guid", "null", "="},
                               {"secure_guid", nullptr, "="},
                               // creator and modifier: all or nothing
                               {"creator", nullptr, "=0,,"},
                               {"creator", "null", "=0,,"},
                               {"creator", "{\"id\":\"5\",\"name\":\"n\",\"avatar\":\"\"}", "=5,n,"},
                               {"creator", "{\"id\":5,\"name\":\"n\"}", kNoKey},
                               {"creator", "{\"name\":\"n\",\"avatar\":\"v\"}", kNoKey},
                               {"creator", "{\"id\":\"x\",\"name\":\"n\",\"avatar\":\"v\"}", kNotInt64},
                               {"creator", "7", kNotObject},
                               {"modifier", "{\"id\":5,\"name\":1,\"avatar\":\"v\"}", kNotString},
                               // optional nested
                               {"user_acl", "null", "=0,0"},
                               {"user_acl", nullptr, "=0,0"},
                               {"user_acl", kAcl.without("secret").json().c_str(), kNoKey},
                               {"user_acl", "[]", kNotObject},
                               // lenient list
                               {"labels", "5", "=0"},
                               {"labels", "{\"labelid\":\"x\"}", "=0"},
                               {"labels", "[1,null]", "=2"},
                               // text lists inside "highlight"
                               {"highlight", nullptr, "=0,0"},
                               {"highlight", "5", "=0,0"},
                               {"highlight", "{\"file_content\":\"a\",\"file_name\":[null,{}]}", "=0,2"},
                           },
                           showFile);
}

TEST(V3FileKinds, HighlightTextsAreRendered) {
    const auto file = parse<FileInfoV3>(
        kFileV3
            .with("highlight",
                  "{\"file_content\":[\"<em>a</em>\",1,2.5,true,null],\"file_name\":[{\"k\":1}]}")
            .json());
    // Each element keeps its place: null becomes an empty text instead of being dropped, and 2.5
    // gets six decimals. An object is written back as compact JSON, and the tags around "a" stay
    // as they are.
    EXPECT_EQ(file.file_content, (std::vector<std::string>{"<em>a</em>", "1", "2.500000", "true", ""}));
    EXPECT_EQ(file.file_name, (std::vector<std::string>{"{\"k\":1}"}));
}

std::string showHistory(const FileHistoryInfo& h, const std::string& key) {
    // Works like showFile, but a person has four parts because history adds corpid. An absent
    // person id leaves the first part empty, as in "=,n,v,42".
    const std::map<std::string, std::function<std::string()>> fields = {
        {"id", [&] { return h.id; }},
        {"fileid", [&] { return h.fileid; }},
        {"fname", [&] { return h.fname; }},
        {"deleted", [&] { return std::string(h.deleted ? "true" : "false"); }},
        {"creator",
         [&] {
             return h.creator_id + "," + h.creator_name + "," + h.creator_avatar + "," + h.creator_corpid;
         }},
        {"modifier",
         [&] {
             return h.modifier_id + "," + h.modifier_name + "," + h.modifier_avatar + "," + h.modifier_corpid;
         }},
        {"reason", [&] { return h.reason; }},
    };
    return fields.at(key)();
}

TEST(V3FileKinds, HistoryFields) {
    // The history id takes free text such as "h-1", while the same key in a file record must be a
    // whole number. A person's id may be missing, but corpid must be present and numeric, so "c42"
    // fails. reason is just as strict: it is required and "moved" is rejected.
    checkKinds<FileHistoryInfo>(
        kHistory,
        {
            // text: ids may come as numbers or texts, or not at all
            {"id", "\"h-1\"", "=h-1"},
            {"id", nullptr, "="},
            {"fileid", "null", "="},
            {"fname", "1", kNotString},
            {"deleted", "\"True\"", "=true"},
            {"deleted", "0", kNotBool},
            {"creator", "{\"name\":\"n\",\"avatar\":\"v\",\"corpid\":42}", "=,n,v,42"},
            {"creator", "{\"id\":\"c\",\"name\":\"n\",\"avatar\":\"v\",\"corpid\":\"42\"}", "=c,n,v,42"},
            {"creator", "{\"name\":\"n\",\"avatar\":\"v\"}", kNoKey},
            {"creator", "{\"name\":\"n\",\"avatar\":\"v\",\"corpid\":\"c42\"}", kNotInt64},
            {"creator", "{\"avatar\":\"v\",\"corpid\":1}", kNoKey},
            {"creator", "null", "=,,,"},
            {"modifier", nullptr, "=,,,"},
            {"modifier", "{\"id\":9,\"name\":\"n\",\"avatar\":false,\"corpid\":1}", kNotString},
            // id text, always required
            {"reason", "\"7\"", "=7"},
            {"reason", nullptr, kNoKey},
            {"reason", "null", kNoKey},
            {"reason", "\"moved\"", kNotInt64},
        },
        showHistory);
}

TEST(V3FileKinds, LenientAndRequiredFieldsOfTheSmallRecords) {
    // nickname, birthday, userid and email stand for the record here: plain text, two integers and
    // a text from the nested "extends".
    const auto member = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) {
            const CorpMemberInfo m = CorpMemberInfo::fromJsonObject(v);
            return m.nickname + "," + std::to_string(m.birthday) + "," + std::to_string(m.userid) + "," +
                   m.email;
        });
    };
    // An unreadable userid and a null birthday both become 0, and the fields around them are still
    // read. In a file record, the same "abc" as id would be an error.
    EXPECT_EQ(member(kCorpMember.with("userid", "\"abc\"").with("birthday", "null").json()),
              "=Wen,0,0,wen@corp.example");
    EXPECT_EQ(member(kCorpMember.with("userid", "\"12\"").with("nickname", "7").json()),
              "=7,631152000,12,wen@corp.example");
    // The number 5 inside "extends" is turned into text, just as the nickname 7 was above.
    EXPECT_EQ(member(kCorpMember.with("extends", "{\"email\":5}").json()), "=Wen,631152000,1001,5");
    // An answer that is not even an object gives a member with nothing but defaults. The same
    // leniency lets odd elements count in a member list.
    EXPECT_EQ(member("[5]"), "=,0,0,");

    const auto user = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) {
            const SearchUserInfo u = SearchUserInfo::fromJsonObject(v);
            return u.id + "," + u.corpid;
        });
    };
    // Only the two ids are left out here, which gives empty texts. The checks after it show the
    // strict side: an absent phone and a null email are both missing keys, and a number as avatar
    // is the wrong kind.
    EXPECT_EQ(user(kSearchUser.without("id").without("corpid").json()), "=,");
    EXPECT_EQ(user(kSearchUser.without("phone").json()), kNoKey);
    EXPECT_EQ(user(kSearchUser.with("email", "null").json()), kNoKey);
    EXPECT_EQ(user(kSearchUser.with("avatar", "1").json()), kNotString);

    const auto recovery = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) {
            const RecoveryInfo r = RecoveryInfo::fromJsonObject(v);
            return r.parentid + "," + r.groupid + "," + r.fileid;
        });
    };
    // All three ids may be absent together. mtime may not, and fver must read as a whole number,
    // so "v2" is an error.
    EXPECT_EQ(recovery(kRecovery.without("parentid").without("groupid").without("fileid").json()), "=,,");
    EXPECT_EQ(recovery(kRecovery.with("fsha", "1").json()), kNotString);
    EXPECT_EQ(recovery(kRecovery.without("mtime").json()), kNoKey);
    EXPECT_EQ(recovery(kRecovery.with("fver", "\"v2\"").json()), kNotInt64);

    const auto switched = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) { return SearchSwitchInfo::fromJsonObject(v).userid; });
    };
    // A missing userid gives an empty text, while a missing status is an error even though 0 would
    // be an acceptable value for it.
    EXPECT_EQ(switched("{\"ctime\":1,\"mtime\":2,\"etime\":3,\"status\":0}"), "=");
    EXPECT_EQ(switched("{\"ctime\":1,\"mtime\":2,\"etime\":3}"), kNoKey);
    EXPECT_EQ(switched("{\"ctime\":1,\"mtime\":\"x\",\"etime\":3,\"status\":0}"), kNotInt64);

    const auto label = [](const std::string& json) {
        return outcome(json, [](const JsonQtValue& v) {
            const Label l = Label::fromJsonObject(v);
            return l.labelid + "," + l.name + "," + l.type + "," + std::to_string(l.ctime);
        });
    };
    // No label field is required, so an empty object still makes a label. A text such as "17" is
    // accepted for ctime.
    EXPECT_EQ(label("{}"), "=,,,0");
    EXPECT_EQ(label("{\"labelid\":5,\"ctime\":\"17\"}"), "=5,,,17");
}

// --- list tags ---------------------------------------------------------------------------------

struct TagCase {
    // Picks the branch in runTag by exact name; a name without a branch fails the test.
    std::string tag;
    std::string answer;
    std::string expected;  // "=<count>" or the error and how many elements were appended before it
};

std::string runTag(const std::string& tag, const std::string& answer) {
    // Generic because each list has its own element type. The vector belongs to the caller and is
    // filled through a reference, so its size can still be read after the reader has failed.
    const auto run = [&](auto tagFn, auto& out) {
        std::string got = outcome(answer, [&](const JsonQtValue& json) {
            tagFn(json, out);
            return std::to_string(out.size());
        });
        // Successful texts start with "=", so only failures get the count. A list that breaks at
        // its second element ends in "after 1": the first element stays in the vector, and a
        // caller must expect such a partly filled list.
        if (got.rfind("error", 0) == 0) {
            got += " after " + std::to_string(out.size());
        }
        return got;
    };
    // The vectors have unrelated types, so each branch creates its own. The reader's address can
    // be passed as it is while the tag has a single fromJsonObject; adding an overload would call
    // for a cast as in the last two branches.
    if (tag == "FileInfosV3") {
        std::vector<FileInfoV3> out;
        return run(&FileInfosV3::fromJsonObject, out);
    }
    if (tag == "RoamingInfosV3") {
        std::vector<RoamingInfoV3> out;
        return run(&RoamingInfosV3::fromJsonObject, out);
    }
    if (tag == "RecoveryInfos") {
        std::vector<RecoveryInfo> out;
        return run(&RecoveryInfos::fromJsonObject, out);
    }
    if (tag == "SearchUserInfos") {
        std::vector<SearchUserInfo> out;
        return run(&SearchUserInfos::fromJsonObject, out);
    }
    if (tag == "Permissions") {
        std::vector<Permission> out;
        return run(&Permissions::fromJsonObject, out);
    }
    if (tag == "FileHistoryInfo") {
        std::vector<FileHistoryInfo> out;
        // fromJsonObject is overloaded in this record, and an overloaded name gives the generic
        // lambda no type to deduce. The cast picks the version that fills a vector.
        return run(static_cast<void (*)(const JsonQtValue&, std::vector<FileHistoryInfo>&)>(
                       &FileHistoryInfo::fromJsonObject),
                   out);
    }
    if (tag == "CorpMemberInfo") {
        std::vector<CorpMemberInfo> out;
        return run(static_cast<void (*)(const JsonQtValue&, std::vector<CorpMemberInfo>&)>(
                       &CorpMemberInfo::fromJsonObject),
                   out);
    }
    // FAIL() would not compile in a function that returns a string. This records the failure and
    // lets the function return an empty text, which matches no expected value in the table.
    ADD_FAILURE() << "unknown tag " << tag;
    return "";
}

TEST(V3FileTags, EveryTagLocatesAndParsesItsList) {
    // Each record kind but the member has a good and a broken copy. The broken ones fail in
    // different ways: a missing member for files, users, permissions and history, a non-numeric
    // size for roaming and a number as fname for recovery.
    const std::string file = kBareFileV3.json();
    const std::string badFile = kBareFileV3.without("fsha").json();
    const std::string roaming = kRoamingV3.json();
    const std::string badRoaming = kRoamingV3.with("size", "\"big\"").json();
    const std::string recovery = kRecovery.json();
    const std::string badRecovery = kRecovery.with("fname", "1").json();
    const std::string user = kSearchUser.json();
    const std::string badUser = kSearchUser.without("name").json();
    const std::string permission = kPermission.json();
    const std::string badPermission = kPermission.without("fileid").json();
    const std::string history = kHistory.json();
    const std::string badHistory = kHistory.without("reason").json();
    const std::string member = kCorpMember.json();

    // The lists differ in where the array may sit and in what happens when there is none. The text
    // {} is an error for files and roaming but an empty list for the others. A bare array works
    // for roaming, recovery and members, yet gives 0 for users. Reading stops at the first broken
    // element: good, broken, good yields "after 1", and a permission list with the broken one in
    // front yields "after 0".
    const TagCase cases[] = {
        // "files": required member, lenient about its kind
        {"FileInfosV3", "{}", "error: json error after 0"},
        {"FileInfosV3", "{\"files\":null}", "error: json error after 0"},
        {"FileInfosV3", "[" + file + "]", "error: json error after 0"},
        {"FileInfosV3", "{\"files\":{}}", "=0"},
        {"FileInfosV3", "{\"files\":5}", "=0"},
        {"FileInfosV3", "{\"files\":[]}", "=0"},
        {"FileInfosV3", "{\"files\":[" + file + "," + file + "]}", "=2"},
        {"FileInfosV3", "{\"files\":[" + file + "," + badFile + "," + file + "]}",
         std::string(kNoKey) + " after 1"},
        // "roamings" or the answer itself, which must then be the array
        {"RoamingInfosV3", "{}", "error: must be json array! after 0"},
        {"RoamingInfosV3", "{\"roamings\":null}", "error: must be json array! after 0"},
        {"RoamingInfosV3", "{\"roamings\":{}}", "error: must be json array! after 0"},
        {"RoamingInfosV3", "{\"x\":1}", "error: must be json array! after 0"},
        {"RoamingInfosV3", "[]", "=0"},
        {"RoamingInfosV3", "{\"roamings\":[]}", "=0"},
        {"RoamingInfosV3", "[" + roaming + "," + roaming + "]", "=2"},
        {"RoamingInfosV3", "{\"roamings\":[" + roaming + "]}", "=1"},
        {"RoamingInfosV3", "[" + roaming + "," + badRoaming + "]", std::string(kNotInt64) + " after 1"},
        // "fileinfo" or the answer itself; anything but an array gives nothing
        {"RecoveryInfos", "{}", "=0"},
        {"RecoveryInfos", "{\"fileinfo\":null}", "=0"},
        {"RecoveryInfos", "{\"fileinfo\":{\"a\":1}}", "=0"},
        {"RecoveryInfos", "[]", "=0"},
        {"RecoveryInfos", "[" + recovery + "," + recovery + "]", "=2"},
        {"RecoveryInfos", "{\"fileinfo\":[" + recovery + "," + recovery + "]}", "=2"},
        {"RecoveryInfos", "[" + recovery + "," + badRecovery + "]", std::string(kNotString) + " after 1"},
        // lenient lists
        {"SearchUserInfos", "{}", "=0"},
        {"SearchUserInfos", "{\"users\":null}", "=0"},
        {"SearchUserInfos", "{\"users\":5}", "=0"},
        {"SearchUserInfos", "[" + user + "]", "=0"},
        {"SearchUserInfos", "{\"users\":[]}", "=0"},
        {"SearchUserInfos", "{\"users\":[" + user + "," + user + "]}", "=2"},
        {"SearchUserInfos", "{\"users\":[" + user + "," + badUser + "]}", std::string(kNoKey) + " after 1"},
        {"Permissions", "{}", "=0"},
        {"Permissions", "{\"permission\":null}", "=0"},
        {"Permissions", "{\"permission\":\"all\"}", "=0"},
        {"Permissions", "{\"permission\":[]}", "=0"},
        {"Permissions", "{\"permission\":[" + permission + "," + permission + "]}", "=2"},
        {"Permissions", "{\"permission\":[" + badPermission + "," + permission + "]}",
         std::string(kNoKey) + " after 0"},
        {"FileHistoryInfo", "{}", "=0"},
        {"FileHistoryInfo", "{\"histories\":null}", "=0"},
        {"FileHistoryInfo", "{\"histories\":{}}", "=0"},
        {"FileHistoryInfo", "{\"histories\":[]}", "=0"},
        {"FileHistoryInfo", "{\"histories\":[" + history + "," + history + "]}", "=2"},
        {"FileHistoryInfo", "{\"histories\":[" + history + "," + badHistory + "]}",
         std::string(kNoKey) + " after 1"},
        // the answer itself is the array; members never fail
        {"CorpMemberInfo", "{}", "=0"},
        {"CorpMemberInfo", "{\"members\":[" + member + "]}", "=0"},
        {"CorpMemberInfo", "[]", "=0"},
        {"CorpMemberInfo", "[" + member + "," + member + "]", "=2"},
        {"CorpMemberInfo", "[" + member + ",null,7]", "=3"},
    };
    for (const TagCase& c : cases) {
        EXPECT_EQ(runTag(c.tag, c.answer), c.expected) << c.tag << " over " << c.answer;
    }
}

TEST(V3FileTags, ElementsKeepArrayOrderAndAppend) {
    // One record is in the vector beforehand, so the test can tell appending from replacing: the
    // size must go from 1 to 3, with the old entry still in front.
    std::vector<RoamingInfoV3> list(1);
    list[0].roamingid = "kept";
    JsonQtDocument doc;
    ASSERT_TRUE(doc.parse("[" + kRoamingV3.with("roamingid", "\"a\"").json() + "," +
                          kRoamingV3.with("roamingid", "\"b\"").json() + "]"));
    RoamingInfosV3::fromJsonObject(doc.root(), list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].roamingid, "kept");
    EXPECT_EQ(list[1].roamingid, "a");
    EXPECT_EQ(list[2].roamingid, "b");
}

// --- special members ---------------------------------------------------------------------------

TEST(V3FileSpecialMembers, Defaults) {
    // These objects have no initializer, so the zeros below must come from the types themselves. A
    // number without an initial value of its own would be indeterminate here, or the const
    // declaration would not compile.
    const ReadMemoryInfo memory;
    // The one number here that does not start at 0.
    EXPECT_EQ(memory.zoom, 1.0);
    // A default record has 0 here, while a position read from an answer without this member has
    // -1. The two states can be told apart, so neither value should be changed alone.
    EXPECT_EQ(memory.pageindex, 0);
    EXPECT_EQ(memory.gcp, 0);
    EXPECT_EQ(memory.offset_x, 0.0);
    EXPECT_EQ(memory.mtime, 0);

    const FileInfoV3 file;
    EXPECT_EQ(file.fsize, 0);
    EXPECT_FALSE(file.deleted);
    EXPECT_EQ(file.creator_id, 0);
    EXPECT_EQ(file.user_acl.secret, 0);

    const Permission permission;
    EXPECT_EQ(permission.groupid, 0);
    // The nested ACL must be zeroed along with the permission that holds it.
    EXPECT_EQ(permission.user_acl.del, 0);
    const BatchProgress progress;
    EXPECT_FALSE(progress.done);
    EXPECT_EQ(progress.progress, 0);
    const RoamingInfoV3 roaming;
    EXPECT_EQ(roaming.opv, 0);
    EXPECT_FALSE(roaming.is_tmp);
    const CorpMemberInfo member;
    EXPECT_EQ(member.order, 0);
    const SearchFilesResult found;
    EXPECT_EQ(found.total, 0);
    const SearchSwitchInfo switched;
    EXPECT_EQ(switched.etime, 0);
    const RecoveryInfo recovery;
    EXPECT_EQ(recovery.fsize, 0);
    const FileHistoryInfo history;
    EXPECT_EQ(history.store, 0);
    EXPECT_FALSE(history.deleted);
    const Label label;
    EXPECT_EQ(label.ctime, 0);
}

// Copies are member by member: the records' special members are defaulted.
static_assert(std::is_copy_constructible<FileInfoV3>::value && std::is_copy_assignable<FileInfoV3>::value &&
                  std::is_copy_constructible<RoamingInfoV3>::value &&
                  std::is_copy_assignable<RoamingInfoV3>::value &&
                  std::is_copy_constructible<ReadMemoryInfo>::value &&
                  std::is_copy_assignable<ReadMemoryInfo>::value,
              "records are values");

TEST(V3FileSpecialMembers, RoamingDeletesThroughItsBase) {
    // Texts longer than the small-string buffer, so a missed derived destructor leaks under ASan.
    auto derived = std::make_unique<RoamingInfoV3>(parse<RoamingInfoV3>(kRoamingV3.json()));
    derived->summary.assign(200, 's');
    derived->thumbnail.assign(300, 't');
    // Ownership moves to a pointer whose deleter works on RoamingInfo. derived is empty from here
    // on and must not be used.
    std::unique_ptr<RoamingInfo> base = std::move(derived);
    EXPECT_EQ(base->roamingid, "r-9");
    // The downcast is valid because the object was created as a RoamingInfoV3. It shows that the
    // V3 part came through the change of owner whole, with all 200 characters.
    EXPECT_EQ(static_cast<RoamingInfoV3&>(*base).summary.size(), 200u);
    // Runs the deletion through the base pointer at a fixed point of the test, while base would
    // otherwise do it at the end of the scope.
    base.reset();
}

}  // namespace
}  // namespace pellora
