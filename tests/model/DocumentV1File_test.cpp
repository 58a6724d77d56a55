/*
 * Checks how file, roaming, device and user records are read from JSON: first whole answers, then
 * one member at a time, then the list tags, and last the defaults and deletion through base
 * pointers. Expectations are texts: outcome gives "=" and the returned text for a successful read,
 * or an error text that the tests compare with constants such as kNoKey, so one table can mix
 * both. kFile and kRoaming are complete objects from which tests derive variants by replacing or
 * removing members. Where several members of an object are bad, the reported error also shows
 * which one is read first.
 */
#include "core/json/JsonQtDocument.h"
#include "model/DocumentV1FileTags.h"
#include "pellora/CardInfo.h"
#include "pellora/DeviceInfo.h"
#include "pellora/DoviUserInfo.h"
#include "pellora/FailInfo.h"
#include "pellora/FileExtraInfo.h"
#include "pellora/FileInfo.h"
#include "pellora/PreVersionInfo.h"
#include "pellora/ResourceInfo.h"
#include "pellora/RoamingExistFileInfo.h"
#include "pellora/RoamingInfo.h"
#include "pellora/RoamingInfoV3.h"
#include "support/JsonFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace pellora {
namespace {

// Deleting a derived object through a FileInfo pointer is undefined without this; the last test in
// the file does exactly that under the sanitizer.
static_assert(std::has_virtual_destructor<FileInfo>::value, "files are deleted through base pointers");
static_assert(std::has_virtual_destructor<RoamingInfo>::value,
              "roaming records are deleted through base pointers");
// A virtual function added to one of these records would give each object a hidden pointer and
// stop the build here.
static_assert(!std::is_polymorphic<FileExtraInfo>::value && !std::is_polymorphic<DeviceInfo>::value &&
                  !std::is_polymorphic<DoviUserInfo>::value && !std::is_polymorphic<PreVersionInfo>::value,
              "only the file and roaming records are polymorphic");
// A text member or a hand-written copy or destructor would break this at compile time.
static_assert(std::is_trivially_copyable<TipsDelete>::value &&
                  std::is_trivially_destructible<TipsDelete>::value,
              "all-number records stay trivial");
static_assert(std::is_trivially_copyable<ClientConfig>::value &&
                  std::is_trivially_destructible<ClientConfig>::value,
              "all-number records stay trivial");

using namespace test;

// Values are raw JSON, not C++ values, so a text needs its own quotes ("\"0\"") and a number has
// none. The object has no "result", which is why tests add one where they need it. Removing or
// breaking a required member changes the outcome of many tests, since they start from this object
// being readable.
const Obj kFile = {
    {"fsha", "\"3f786850e387550fdab836ed7e6dc881de23001b\""},
    {"ctime", "1700000000"},
    {"parent", "\"0\""},
    {"fsize", "2048"},
    {"fver", "3"},
    {"userid", "\"100200300\""},
    {"ftype", "\"file\""},
    {"fname", "\"report.docx\""},
    {"mtime", "1700000500"},
    {"groupid", "\"555\""},
    {"fileid", "\"9007199254740993\""},
    {"user_nickname", "\"li\""},
    {"store", "\"tq7\""},
    {"storeid", "\"store-7\""},
    {"remarkcount", "2"},
    {"b64fname", "\"cmVwb3J0LmRvY3g=\""},
};

// Complete roaming object in the same raw form. The size is the largest int64, "external" is a
// text that happens to hold {}, and the four time stamps differ by one each, so a swap between
// them is noticed.
const Obj kRoaming = {
    {"roamingid", "\"r-1\""},
    {"fileid", "\"f-1\""},
    {"app_type", "\"jov\""},
    {"operation", "\"open\""},
    {"name", "\"plan.xlsx\""},
    {"original_device_id", "\"dev-a\""},
    {"original_device_name", "\"office pc\""},
    {"original_device_type", "\"pc\""},
    {"current_device_id", "\"dev-b\""},
    {"current_device_name", "\"phone\""},
    {"current_device_type", "\"android\""},
    {"ctime", "1600000001"},
    {"collection_time", "1600000002"},
    {"file_ctime", "1600000003"},
    {"status", "\"normal\""},
    {"path", "\"/docs/plan.xlsx\""},
    {"size", "9223372036854775807"},
    {"userid", "\"u-9\""},
    {"is_tmp", "1"},
    {"file_src", "\"local\""},
    {"moved_to_group", "\"g-2\""},
    {"external", "\"{}\""},
    {"deleted", "1"},
    {"mtime", "1600000004"},
};

// Joins all seventeen fields with "|" into one text, so two files can be compared with a single
// EXPECT and a difference shows its position. Numbers print as 0 when unset and texts as nothing.
// A field added to FileInfo must be added here too, or the comparisons will not see it.
std::string describe(const FileInfo& f) {
    return f.result + "|" + f.fsha + "|" + std::to_string(f.ctime) + "|" + f.parent + "|" +
           std::to_string(f.fsize) + "|" + std::to_string(f.fver) + "|" + f.userid + "|" + f.ftype + "|" +
           f.fname + "|" + std::to_string(f.mtime) + "|" + f.groupid + "|" + f.fileid + "|" +
           f.user_nickname + "|" + f.store + "|" + f.storeid + "|" + std::to_string(f.remarkcount) + "|" +
           f.b64fname;
}

// ---------------------------------------------------------------------------------------------
// Whole answers, field by field.

TEST(DocV1FileRecords, FileFromWrappedAnswer) {
    // The whole file sits in "fileinfo" and "result" stays beside it, so this one read covers both
    // levels.
    const FileInfo f = parse<FileInfo>("{\"result\":\"ok\",\"fileinfo\":" + kFile.json() + "}");
    EXPECT_EQ(f.result, "ok");
    EXPECT_EQ(f.fsha, "3f786850e387550fdab836ed7e6dc881de23001b");
    EXPECT_EQ(f.ctime, 1700000000);
    EXPECT_EQ(f.parent, "0");
    EXPECT_EQ(f.fsize, 2048);
    EXPECT_EQ(f.fver, 3);
    EXPECT_EQ(f.userid, "100200300");
    EXPECT_EQ(f.ftype, "file");
    EXPECT_EQ(f.fname, "report.docx");
    EXPECT_EQ(f.mtime, 1700000500);
    EXPECT_EQ(f.groupid, "555");
    // This id is sent as text; its digits must come back unchanged.
    EXPECT_EQ(f.fileid, "9007199254740993");
    EXPECT_EQ(f.user_nickname, "li");
    EXPECT_EQ(f.store, "tq7");
    EXPECT_EQ(f.storeid, "store-7");
    EXPECT_EQ(f.remarkcount, 2);
    EXPECT_EQ(f.b64fname, "cmVwb3J0LmRvY3g=");

    // Bare, or wrapped in a null member, the same file comes out; only result differs.
    FileInfo bare = parse<FileInfo>(kFile.json());
    EXPECT_EQ(bare.result, "");
    // Levels out the one expected difference, so that describe can compare the rest in one step.
    bare.result = "ok";
    EXPECT_EQ(describe(bare), describe(f));
    // "fileinfo" is present but null and the fields lie at the outer level: null counts as no
    // wrapper.
    FileInfo nullWrapped = parse<FileInfo>(kFile.with("fileinfo", "null").with("result", "\"ok\"").json());
    EXPECT_EQ(describe(nullWrapped), describe(f));
}

// A wrapper that holds an object is used even if it is incomplete; the reader does not fill gaps
// from the outer object.
TEST(DocV1FileRecords, FileWrapperDecidesWhereFieldsAreRead) {
    // Returns one field as text, because outcome needs a text to report; the whole record is still
    // read, so a bad member elsewhere throws as well.
    auto read = [](const JsonQtValue& v) { return FileInfo::fromJsonObject(v).fname; };
    // Required keys beside a present wrapper do not count.
    EXPECT_EQ(outcome(kFile.with("fileinfo", "{\"fname\":\"x\"}").json(), read), kNoKey);
    // The inner object's own "result" is not read; the outer one is.
    EXPECT_EQ(outcome("{\"result\":\"outer\",\"fileinfo\":" + kFile.with("result", "\"inner\"").json() + "}",
                      [](const JsonQtValue& v) { return FileInfo::fromJsonObject(v).result; }),
              "=outer");
    // A root array and a text wrapper both fail as "not an object", while an empty object passes
    // that check and fails on the first required key.
    EXPECT_EQ(outcome("[1]", read), kNotObject);
    EXPECT_EQ(outcome("{\"fileinfo\":\"text\"}", read), kNotObject);
    EXPECT_EQ(outcome("{}", read), kNoKey);
}

// The digest has two possible keys: "fsha" is used if the member exists, otherwise "sha1".
TEST(DocV1FileRecords, FileDigestComesFromFshaWhenPresent) {
    auto read = [](const JsonQtValue& v) { return FileInfo::fromJsonObject(v).fsha; };
    // A base without either key, so each row states exactly which digests are present.
    const Obj noDigest = kFile.without("fsha");
    // With both keys, "fsha" wins and gives "f". A number under "fsha" is a type error, and with
    // neither key the read fails as missing, so a file cannot come out without a digest.
    const struct {
        Obj file;
        std::string expected;
    } cases[] = {
        {noDigest.with("sha1", "\"s\""), "=s"},
        {noDigest.with("sha1", "\"s\"").with("fsha", "\"f\""), "=f"},
        // Presence alone decides: a null "fsha" does not fall back to "sha1".
        {noDigest.with("sha1", "\"s\"").with("fsha", "null"), kNoKey},
        {noDigest.with("fsha", "5"), kNotString},
        {noDigest, kNoKey},
    };
    // The changed object is printed after a failure, since the rows share this line.
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.file.json(), read), c.expected) << c.file.json();
    }
}

// A roaming record follows the file's wrapper rule with "roaminginfo", and "result" is again taken
// from the outer object.
TEST(DocV1FileRecords, RoamingFromWrappedAnswer) {
    const RoamingInfo r = parse<RoamingInfo>("{\"result\":\"ok\",\"roaminginfo\":" + kRoaming.json() + "}");
    EXPECT_EQ(r.result, "ok");
    EXPECT_EQ(r.roamingid, "r-1");
    EXPECT_EQ(r.fileid, "f-1");
    EXPECT_EQ(r.app_type, "jov");
    EXPECT_EQ(r.operation, "open");
    EXPECT_EQ(r.name, "plan.xlsx");
    EXPECT_EQ(r.original_device_id, "dev-a");
    EXPECT_EQ(r.original_device_name, "office pc");
    EXPECT_EQ(r.original_device_type, "pc");
    EXPECT_EQ(r.current_device_id, "dev-b");
    EXPECT_EQ(r.current_device_name, "phone");
    EXPECT_EQ(r.current_device_type, "android");
    EXPECT_EQ(r.ctime, 1600000001);
    EXPECT_EQ(r.collection_time, 1600000002);
    EXPECT_EQ(r.file_ctime, 1600000003);
    EXPECT_EQ(r.status, "normal");
    EXPECT_EQ(r.path, "/docs/plan.xlsx");
    // The largest int64 value shows that the size is not read through a narrower type or a double.
    EXPECT_EQ(r.size, 9223372036854775807LL);
    EXPECT_EQ(r.userid, "u-9");
    // Sent as the number 1; the record turns it into a flag.
    EXPECT_TRUE(r.is_tmp);
    EXPECT_EQ(r.file_src, "local");
    EXPECT_EQ(r.moved_to_group, "g-2");
    EXPECT_EQ(r.external, "{}");
    EXPECT_TRUE(r.deleted);
    EXPECT_EQ(r.mtime, 1600000004);

    const RoamingInfo bare = parse<RoamingInfo>(kRoaming.json());
    EXPECT_EQ(bare.result, "");
    EXPECT_EQ(bare.roamingid, "r-1");
    // A complete set of outer fields does not help: the empty wrapper is an object, so it is the
    // one that is read, and it lacks the required keys.
    EXPECT_EQ(outcome(kRoaming.with("roaminginfo", "{}").json(),
                      [](const JsonQtValue& v) { return RoamingInfo::fromJsonObject(v).name; }),
              kNoKey);
}

// The order of reads is fixed by which error appears. A name of 1 would fail as "not a string" and
// a null type as a missing key; with both broken, the missing key must be reported, so the type is
// read first.
TEST(DocV1FileRecords, RoamingReadsCurrentDeviceTypeBeforeItsName) {
    auto read = [](const JsonQtValue& v) { return RoamingInfo::fromJsonObject(v).name; };
    const Obj broken = kRoaming.with("current_device_name", "1").with("current_device_type", "null");
    EXPECT_EQ(outcome(broken.json(), read), kNoKey);
}

// The same trick shows the order here: an object in place of the list, with sort_time missing too,
// must report the list.
TEST(DocV1FileRecords, RoamingListReadsTheListFirst) {
    const RoamingListInfo list =
        parse<RoamingListInfo>("{\"sort_time\":77,\"roaminginfos\":[" + kRoaming.json() + "," +
                               kRoaming.with("name", "\"b\"").json() + "]}");
    EXPECT_EQ(list.sort_time, 77);
    // Guards the two index reads below.
    ASSERT_EQ(list.roaminginfos.size(), 2u);
    EXPECT_EQ(list.roaminginfos[0].name, "plan.xlsx");
    EXPECT_EQ(list.roaminginfos[1].name, "b");

    // Turns the number into text for outcome; a failure in the list part throws before this
    // conversion.
    auto read = [](const JsonQtValue& v) {
        return std::to_string(RoamingListInfo::fromJsonObject(v).sort_time);
    };
    EXPECT_EQ(outcome("{\"roaminginfos\":{}}", read), kNotArray);
    // An empty list is accepted, so the read moves on and stops at the missing sort_time.
    EXPECT_EQ(outcome("{\"roaminginfos\":[]}", read), kNoKey);
    // A text that holds a whole number is accepted for sort_time.
    EXPECT_EQ(outcome("{\"roaminginfos\":[],\"sort_time\":\"12\"}", read), "=12");
}

// Four small records share this test because each has one flat object and no wrapper.
TEST(DocV1FileRecords, PreVersionFailAndResource) {
    // Uses "TRUE" as text for isfirst, to cover the case-insensitive reading along with the other
    // fields.
    const PreVersionInfo v = parse<PreVersionInfo>(
        R"({"id":"v1","fileid":"f1","groupid":"g1","userid":"u1","fsize":10,"mtime":11,"reason":2,
            "storid":"st1","user_nickname":"nick","user_pic":"http://pic/1","isfirst":"TRUE",
            "fsha":"abc","fver":4})");
    EXPECT_EQ(v.id, "v1");
    EXPECT_EQ(v.fileid, "f1");
    EXPECT_EQ(v.groupid, "g1");
    EXPECT_EQ(v.userid, "u1");
    EXPECT_EQ(v.fsize, 10);
    EXPECT_EQ(v.mtime, 11);
    EXPECT_EQ(v.reason, 2);
    EXPECT_EQ(v.storid, "st1");
    EXPECT_EQ(v.user_nickname, "nick");
    EXPECT_EQ(v.user_pic, "http://pic/1");
    EXPECT_TRUE(v.isfirst);
    EXPECT_EQ(v.fsha, "abc");
    EXPECT_EQ(v.fver, 4);

    const FailInfo fail =
        parse<FailInfo>(R"({"fileid":9007199254740993,"result":"denied","msg":"no right"})");
    // The number becomes text with all its digits; 2^53 + 1 would lose its last digit in a double.
    EXPECT_EQ(fail.fileid, "9007199254740993");
    EXPECT_EQ(fail.result, "denied");
    // fname is missing from the answer and stays empty, so it is optional, while the line below
    // the next one shows that msg is not.
    EXPECT_EQ(fail.fname, "");
    EXPECT_EQ(fail.msg, "no right");
    EXPECT_EQ(outcome(R"({"result":"denied"})",
                      [](const JsonQtValue& j) { return FailInfo::fromJsonObject(j).msg; }),
              kNoKey);

    // The member called "resource" is not treated as a wrapper: id must be "r1" from the outer
    // object and not "ignored".
    const ResourceInfo res = parse<ResourceInfo>(
        R"({"id":"r1","userid":"u1","sha1":"s1","storid":"st","ctime":1,"mtime":2,"size":3,"type":"font",
            "name":"a.ttf","store":"tq7","resource":{"id":"ignored"}})");
    EXPECT_EQ(res.id, "r1");
    EXPECT_EQ(res.userid, "u1");
    EXPECT_EQ(res.sha1, "s1");
    EXPECT_EQ(res.storid, "st");
    EXPECT_EQ(res.ctime, 1);
    EXPECT_EQ(res.mtime, 2);
    EXPECT_EQ(res.size, 3);
    EXPECT_EQ(res.type, "font");
    EXPECT_EQ(res.name, "a.ttf");
    EXPECT_EQ(res.store, "tq7");

    // TipsDelete is lenient throughout: "5" converts, "many" gives 0, and even an array as root
    // gives 0 where other records throw.
    EXPECT_EQ(parse<TipsDelete>(R"({"affected_rows":"5"})").affected_rows, 5);
    EXPECT_EQ(parse<TipsDelete>(R"({"affected_rows":"many"})").affected_rows, 0);
    EXPECT_EQ(parse<TipsDelete>("[]").affected_rows, 0);
}

// The user may be wrapped in "user" or stand bare. The outer nickname "m" is there to show that a
// present wrapper takes precedence.
TEST(DocV1FileRecords, DoviUser) {
    const DoviUserInfo u = parse<DoviUserInfo>(
        R"({"user":{"thirdid":"wx-1","login_first":1,"utype":"personal","activity":5,"userid":9007199254740993,
            "regtime":1500000000,"last_charge_time":1500000001,"group_status":"ok","pic":"http://p",
            "nickname":"n","last_login_time":1500000002,"roamingswitch":1,
            "vip_info":{"exp":1,"level":2,"wealth":3,"total_buy":4,"total_cost":5,
                        "vip":{"memberid":20,"name":"super","has_ad":0}}}, "nickname":"m"})");
    EXPECT_EQ(u.thirdid, "wx-1");
    EXPECT_EQ(u.login_first, 1);
    EXPECT_EQ(u.utype, "personal");
    EXPECT_EQ(u.activity, 5);
    EXPECT_EQ(u.userid, "9007199254740993");
    EXPECT_EQ(u.regtime, 1500000000);
    EXPECT_EQ(u.last_charge_time, 1500000001);
    EXPECT_EQ(u.group_status, "ok");
    EXPECT_EQ(u.pic, "http://p");
    EXPECT_EQ(u.nickname, "n");
    EXPECT_EQ(u.last_login_time, 1500000002);
    EXPECT_TRUE(u.roamingswitch);
    // The nested status has its own required numbers, so all five are given in the answer; here
    // two of them and the membership inside are checked.
    EXPECT_EQ(u.vip_info.level, 2);
    EXPECT_EQ(u.vip_info.total_cost, 5);
    EXPECT_EQ(u.vip_info.vip.memberid, 20);
    EXPECT_EQ(u.vip_info.vip.name, "super");
    EXPECT_FALSE(u.vip_info.vip.has_ad);

    // Every field is lenient.
    const DoviUserInfo empty = parse<DoviUserInfo>(R"({"user":null,"roamingswitch":2,"regtime":"x"})");
    // With "user" null the outer object is read, and it has no userid.
    EXPECT_EQ(empty.userid, "");
    // "x" is no number, and for this lenient field that means 0 and no exception.
    EXPECT_EQ(empty.regtime, 0);
    // The flag is set by the value 1, not by any non-zero number, so 2 leaves it false.
    EXPECT_FALSE(empty.roamingswitch);
    // No "vip_info" was sent, so the membership is not read at all and keeps its default of true.
    // Reading an empty Vip object would have given false.
    EXPECT_TRUE(empty.vip_info.vip.has_ad);
    // A null status is skipped like a missing one; otherwise its required numbers would fail the
    // read.
    EXPECT_EQ(parse<DoviUserInfo>(R"({"vip_info":null})").vip_info.level, 0);
    // The nested VIP status is strict: a partial one fails the user.
    EXPECT_EQ(outcome(R"({"nickname":"n","vip_info":{"exp":1}})",
                      [](const JsonQtValue& v) { return DoviUserInfo::fromJsonObject(v).nickname; }),
              kNoKey);
    // A bare answer with the id as text gives the same value as the wrapped one that sent a
    // number.
    EXPECT_EQ(parse<DoviUserInfo>(R"({"userid":"9007199254740993"})").userid, "9007199254740993");
}

// "cfg" is a text that itself contains JSON, so it is parsed a second time. Errors in the outer
// answer throw; errors inside the embedded text fall back to 0.
TEST(DocV1FileRecords, ClientConfigReadsTheEmbeddedText) {
    auto read = [](const JsonQtValue& v) {
        return std::to_string(ClientConfig::fromJsonObject(v).allow_cache);
    };
    // The inner quotes are escaped once for the outer JSON. An empty text, broken JSON, an array
    // and a missing key all give 0, and the text "7" gives 7. A "cfg" sent as a real object is
    // refused because it is not text.
    const struct {
        std::string answer;
        std::string expected;
    } cases[] = {
        {R"({"cfg":"{\"allow_cache\":1}"})", "=1"},
        {R"({"cfg":"{\"allow_cache\":\"7\"}"})", "=7"},
        {R"({"cfg":"{}"})", "=0"},
        {R"({"cfg":"not json"})", "=0"},
        {R"({"cfg":"[1]"})", "=0"},
        {R"({"cfg":""})", "=0"},
        {R"({"cfg":{"allow_cache":1}})", kNotString},
        {R"({})", kNoKey},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.answer, read), c.expected) << c.answer;
    }
}

// result decides which other members are read: with exactly "ok" the nested file and roaming
// records, with the refusal shown here the two messages.
TEST(DocV1FileRecords, FileExtraDependsOnTheExactResult) {
    const std::string file = kFile.json();
    const std::string roaming = kRoaming.json();
    const FileExtraInfo ok = parse<FileExtraInfo>(R"({"result":"ok","msg":"m","help_info":"h","fileinfo":)" +
                                                  file + ",\"roaminginfo\":" + roaming + "}");
    EXPECT_EQ(ok.result, "ok");
    EXPECT_EQ(ok.fileinfo.fileid, "9007199254740993");
    // The nested object has no "result" of its own, and the outer "ok" is not passed down to it.
    EXPECT_EQ(ok.fileinfo.result, "");
    EXPECT_EQ(ok.roaminginfo.roamingid, "r-1");
    // "m" and "h" were sent but are ignored next to "ok".
    EXPECT_EQ(ok.msg, "");
    EXPECT_EQ(ok.help_info, "");

    // A null or missing part leaves a default record; its required keys are checked once the part
    // is really there.
    const FileExtraInfo okWithoutParts = parse<FileExtraInfo>(R"({"result":"ok","fileinfo":null})");
    EXPECT_EQ(okWithoutParts.fileinfo.fileid, "");
    EXPECT_EQ(okWithoutParts.roaminginfo.roamingid, "");

    const FileExtraInfo refused = parse<FileExtraInfo>(
        R"({"result":"lightlinkPasswordError","msg":"wrong","help_info":"ask the owner","fileinfo":)" + file +
        "}");
    EXPECT_EQ(refused.msg, "wrong");
    EXPECT_EQ(refused.help_info, "ask the owner");
    // The same complete file as above was sent, yet it is not read, because the result is not
    // "ok".
    EXPECT_EQ(refused.fileinfo.fileid, "");

    // Capital letters make a different result: "OK" reads neither the file nor, in this case, the
    // message.
    const FileExtraInfo upper =
        parse<FileExtraInfo>(R"({"result":"OK","msg":"wrong","fileinfo":)" + file + "}");
    EXPECT_EQ(upper.result, "OK");
    EXPECT_EQ(upper.fileinfo.fileid, "");
    EXPECT_EQ(upper.msg, "");

    // A broken nested file fails the answer.
    EXPECT_EQ(outcome(R"({"result":"ok","fileinfo":{"fname":"x"}})",
                      [](const JsonQtValue& v) { return FileExtraInfo::fromJsonObject(v).result; }),
              kNoKey);

    // A separate, smaller record: msg is lenient, so 12 becomes text.
    const FileUploadPermission permission = parse<FileUploadPermission>(R"({"result":"ok","msg":12})");
    EXPECT_EQ(permission.result, "ok");
    EXPECT_EQ(permission.msg, "12");
}

// The names are joined with backslashes, and ids maps each path so far to the id of its element.
// After "A" the key is "A\", after "B" it is "A\B\", and the last element has no trailing
// backslash, so its key equals the full path.
TEST(DocV1FileRecords, FilePathJoinsNamesAndKeepsEveryPrefix) {
    const FilePath p = parse<FilePath>(
        R"({"path":[{"fname":"A","fileid":"1"},{"fname":"B","fileid":2},{"fname":"c.txt","fileid":"3"}]})");
    EXPECT_EQ(p.path, "A\\B\\c.txt");
    const std::map<std::string, std::string> expected = {{"A\\", "1"}, {"A\\B\\", "2"}, {"A\\B\\c.txt", "3"}};
    EXPECT_EQ(p.ids, expected);

    // With one element there is no separator at all, and a missing fileid gives an empty id and no
    // error.
    const FilePath single = parse<FilePath>(R"({"path":[{"fname":"root.txt"}]})");
    EXPECT_EQ(single.path, "root.txt");
    EXPECT_EQ(single.ids, (std::map<std::string, std::string>{{"root.txt", ""}}));

    // An empty list is valid and leaves both the path and the map empty.
    const FilePath empty = parse<FilePath>(R"({"path":[]})");
    EXPECT_EQ(empty.path, "");
    EXPECT_TRUE(empty.ids.empty());

    // "path" must be an array and each element needs a text "fname". A bad second element fails
    // the whole path, even though the first was fine.
    auto read = [](const JsonQtValue& v) { return FilePath::fromJsonObject(v).path; };
    EXPECT_EQ(outcome("{}", read), kNoKey);
    EXPECT_EQ(outcome(R"({"path":{}})", read), kNotArray);
    EXPECT_EQ(outcome(R"({"path":[{"fname":"A"},{"fileid":"2"}]})", read), kNoKey);
    EXPECT_EQ(outcome(R"({"path":[{"fname":5}]})", read), kNotString);
}

// kind tells the caller which of the two nested records was filled; the other one keeps its
// defaults.
TEST(DocV1FileRecords, RoamingExistFilePicksWhatTheServiceSent) {
    const std::string roaming = kRoaming.json();
    const std::string file = kFile.json();

    const RoamingExistFileInfo both =
        parse<RoamingExistFileInfo>("{\"roaminginfo\":" + roaming + ",\"fileinfo\":" + file + "}");
    // Both members hold complete objects, so this shows the precedence: roaming wins and the file
    // is not read.
    EXPECT_EQ(both.kind, RoamingExistFileInfo::Roaming);
    EXPECT_EQ(both.roaminginfo.roamingid, "r-1");
    EXPECT_EQ(both.fileinfo.fileid, "");

    const RoamingExistFileInfo exists =
        parse<RoamingExistFileInfo>("{\"roaminginfo\":null,\"fileinfo\":" + file + "}");
    // A null roaming member counts as absent and lets the file be chosen.
    EXPECT_EQ(exists.kind, RoamingExistFileInfo::File);
    EXPECT_EQ(exists.fileinfo.fileid, "9007199254740993");
    EXPECT_EQ(exists.roaminginfo.roamingid, "");

    const RoamingExistFileInfo neither = parse<RoamingExistFileInfo>("{}");
    // -1 is the value for "neither", the same as in a default-built record. The caller must check
    // kind before using either part.
    EXPECT_EQ(neither.kind, -1);
    EXPECT_EQ(RoamingExistFileInfo().kind, -1);
    // An array as root is taken as "nothing sent" here and does not throw, unlike for the nested
    // records themselves.
    EXPECT_EQ(parse<RoamingExistFileInfo>("[]").kind, -1);

    // The nested record is read like an answer of its own: its "result" and a further wrapper.
    const RoamingExistFileInfo nested = parse<RoamingExistFileInfo>(
        "{\"roaminginfo\":{\"result\":\"inner\",\"roaminginfo\":" + roaming + "}}");
    EXPECT_EQ(nested.roaminginfo.result, "inner");
    EXPECT_EQ(nested.roaminginfo.name, "plan.xlsx");
}

// "devs" is an object and not an array: the member name becomes device_id, and the value holds the
// other fields.
TEST(DocV1FileRecords, DevicesAreKeyedByTheirMemberName) {
    const char* answer = R"({"devs":{
        "d2":{"ip":"10.0.0.2","name":"laptop","client_ver":"11.1","last_time":1700000002,"dev_type":"pc"},
        "d1":{"ip":"10.0.0.1","name":"phone","client_ver":"12.0","last_time":9007199254740993,"dev_type":"android"}}})";
    JsonQtDocument doc;
    ASSERT_TRUE(doc.parse(answer));
    std::vector<DeviceInfo> devices;
    // The devices are appended to a caller's vector, so this takes two arguments and cannot go
    // through parse.
    DeviceInfo::fromJsonObject(doc.root(), devices);
    ASSERT_EQ(devices.size(), 2u);
    // Finds the devices by id and not by position, so the test does not depend on the order in
    // which the object's members are visited. The size check above makes both indexes valid.
    const DeviceInfo& phone = devices[0].device_id == "d1" ? devices[0] : devices[1];
    const DeviceInfo& laptop = devices[0].device_id == "d1" ? devices[1] : devices[0];
    EXPECT_EQ(phone.device_id, "d1");
    EXPECT_EQ(phone.ip, "10.0.0.1");
    EXPECT_EQ(phone.name, "phone");
    EXPECT_EQ(phone.client_ver, "12.0");
    EXPECT_EQ(phone.last_time, 9007199254740993LL);
    EXPECT_EQ(phone.dev_type, "android");
    EXPECT_EQ(laptop.device_id, "d2");
    EXPECT_EQ(laptop.name, "laptop");

    // Each call starts with its own vector, so the count covers one answer alone.
    auto count = [](const JsonQtValue& v) {
        std::vector<DeviceInfo> out;
        DeviceInfo::fromJsonObject(v, out);
        return std::to_string(out.size());
    };
    // An array, null, missing or empty "devs" means no devices. A root that is not an object
    // throws, and so does a device that lacks required members, here all but "ip".
    EXPECT_EQ(outcome(R"({"devs":[]})", count), "=0");
    EXPECT_EQ(outcome(R"({"devs":null})", count), "=0");
    EXPECT_EQ(outcome(R"({})", count), "=0");
    EXPECT_EQ(outcome(R"({"devs":{}})", count), "=0");
    EXPECT_EQ(outcome(R"([1])", count), kNotObject);
    EXPECT_EQ(outcome(R"({"devs":{"d1":{"ip":"x"}}})", count), kNoKey);
}

// ---------------------------------------------------------------------------------------------
// Reading kinds as these records show them: one field, its member varied.

struct KindCase {
    const char* valueJson;  // nullptr: the member is absent
    // In the form outcome returns: "=" and the text, or an error constant.
    std::string expected;
};

// Replaces or removes one member of a readable base object for each case and compares the outcome.
// As the rest of the object stays good, the result depends on that member alone.
void checkKind(const Obj& base, const std::string& key,
               const std::function<std::string(const JsonQtValue&)>& read,
               std::initializer_list<KindCase> cases) {
    for (const KindCase& c : cases) {
        // Both calls give a changed object and leave the base as it is, so cases do not affect
        // each other.
        const Obj changed = c.valueJson ? base.with(key, c.valueJson) : base.without(key);
        // The ternary in the message is needed because streaming a null char pointer is not
        // allowed.
        EXPECT_EQ(outcome(changed.json(), read), c.expected)
            << key << " = " << (c.valueJson ? c.valueJson : "absent");
    }
}

// Required text takes JSON strings and nothing else; numbers and booleans are not converted. An
// empty string is a present value and passes.
TEST(DocV1FileKinds, RequiredText) {
    checkKind(kFile, "groupid", [](const JsonQtValue& v) { return FileInfo::fromJsonObject(v).groupid; },
              {{nullptr, kNoKey},
               {"null", kNoKey},
               {"12", kNotString},
               {"true", kNotString},
               {"[\"a\"]", kNotString},
               {"\"\"", "="},
               {"\"g-1\"", "=g-1"},
               {"\"\\u4e2d\\u6587\"", "=\xe4\xb8\xad\xe6\x96\x87"}});
}

// Lenient text accepts any value: missing and null give "", integers keep their digits down to the
// smallest int64, 4.5 prints with six decimals as 4.500000, and an object becomes compact JSON
// text.
TEST(DocV1FileKinds, Text) {
    checkKind(kFile, "user_nickname",
              [](const JsonQtValue& v) { return FileInfo::fromJsonObject(v).user_nickname; },
              {{nullptr, "="},
               {"null", "="},
               {"42", "=42"},
               {"-9223372036854775808", "=-9223372036854775808"},
               {"9007199254740993", "=9007199254740993"},
               {"4.5", "=4.500000"},
               {"true", "=true"},
               {"{\"a\":[1,\"b\"]}", "={\"a\":[1,\"b\"]}"},
               {"\"n\"", "=n"}});
}

// A required number may come as text, but then it must be whole: "4.2" fails, whereas the JSON
// number 4.9 is cut to 4. An array does not convert.
TEST(DocV1FileKinds, RequiredInt64) {
    checkKind(kFile, "fsize",
              [](const JsonQtValue& v) { return std::to_string(FileInfo::fromJsonObject(v).fsize); },
              {{nullptr, kNoKey},
               {"null", kNoKey},
               {"\"42\"", "=42"},
               {"\"4.2\"", kNotInt64},
               {"\"big\"", kNotInt64},
               {"4.9", "=4"},
               {"true", "=1"},
               {"[]", kNotInt64},
               {"9007199254740993", "=9007199254740993"},
               {"9223372036854775807", "=9223372036854775807"}});
}

// The same conversions as above, but what would throw there, such as a missing member, "3.5" or an
// object, gives 0 here.
TEST(DocV1FileKinds, Int64OrZero) {
    checkKind(kFile, "remarkcount",
              [](const JsonQtValue& v) { return std::to_string(FileInfo::fromJsonObject(v).remarkcount); },
              {{nullptr, "=0"},
               {"null", "=0"},
               {"\"3\"", "=3"},
               {"\"3.5\"", "=0"},
               {"{}", "=0"},
               {"7", "=7"},
               {"-9223372036854775808", "=-9223372036854775808"}});
}

// Both flags are true for a value that reads as 1 and false for 2, but they differ in strictness:
// is_tmp is required, deleted is optional.
TEST(DocV1FileKinds, RoamingFlags) {
    auto temporary = [](const JsonQtValue& v) {
        return RoamingInfo::fromJsonObject(v).is_tmp ? "yes" : "no";
    };
    // The text "yes" is not a number, so a strict flag fails on it.
    checkKind(kRoaming, "is_tmp", temporary,
              {{nullptr, kNoKey},
               {"null", kNoKey},
               {"1", "=yes"},
               {"\"1\"", "=yes"},
               {"true", "=yes"},
               {"2", "=no"},
               {"0", "=no"},
               {"\"yes\"", kNotInt64}});
    auto deleted = [](const JsonQtValue& v) { return RoamingInfo::fromJsonObject(v).deleted ? "yes" : "no"; };
    // The same "yes" gives false here, because an unreadable optional number counts as 0.
    checkKind(kRoaming, "deleted", deleted,
              {{nullptr, "=no"},
               {"null", "=no"},
               {"1", "=yes"},
               {"\"1\"", "=yes"},
               {"2", "=no"},
               {"\"yes\"", "=no"}});
    auto mtime = [](const JsonQtValue& v) { return std::to_string(RoamingInfo::fromJsonObject(v).mtime); };
    // mtime is optional too, while the record's other time stamps in kRoaming are not varied here.
    checkKind(kRoaming, "mtime", mtime, {{nullptr, "=0"}, {"\"12\"", "=12"}});
}

// A real boolean field accepts true, false and those words as text in any letter case. The number
// 1 is refused, the opposite of the roaming flags, where 1 is the normal form.
TEST(DocV1FileKinds, RequiredBool) {
    // A complete version object with short values; isfirst must be in it so that the cases can
    // replace or remove it.
    const Obj version = {{"id", "\"v\""},       {"fileid", "\"f\""}, {"groupid", "\"g\""},
                         {"userid", "\"u\""},   {"fsize", "1"},      {"mtime", "2"},
                         {"reason", "0"},       {"storid", "\"s\""}, {"user_nickname", "\"n\""},
                         {"user_pic", "\"p\""}, {"isfirst", "true"}, {"fsha", "\"h\""},
                         {"fver", "1"}};
    checkKind(version, "isfirst",
              [](const JsonQtValue& v) { return PreVersionInfo::fromJsonObject(v).isfirst ? "t" : "f"; },
              {{nullptr, kNoKey},
               {"null", kNoKey},
               {"true", "=t"},
               {"false", "=f"},
               {"\"True\"", "=t"},
               {"\"FALSE\"", "=f"},
               {"1", kNotBool},
               {"\"yes\"", kNotBool}});
}

// ---------------------------------------------------------------------------------------------
// List tags.

template <typename Tag, typename T>
std::string runTag(const JsonQtValue& answer) {
    // Declared outside the try block, so that the number of elements appended before an exception
    // can still be reported.
    std::vector<T> out;
    try {
        Tag::fromJsonObject(answer, out);
    } catch (const std::exception& e) {
        // Exceptions are turned into text here and do not reach outcome, which therefore sees a
        // normal return. The "error: " prefix matches the one in the kNo constants, so tests can
        // build the expected text from them.
        return "error: " + std::string(e.what()) + " after " + std::to_string(out.size());
    }
    // outcome puts its own "=" in front of this, so two elements show up as "==2".
    return "=" + std::to_string(out.size());
}

// Describes one list tag, so that a single loop can check them all. good and bad are raw JSON for
// one element, key is the member that holds the list, and badError is the error that bad must
// cause.
struct TagCase {
    const char* tag;
    // An instance of runTag for the tag and its record; the wrapper hides the differing element
    // types behind one signature.
    std::function<std::string(const JsonQtValue&)> run;
    std::string key;
    std::string good;
    std::string bad;
    std::string badError;
    // Tells whether a missing or non-array list is an error; if not, it reads as an empty list.
    bool required;
};

// Runs the same seven answers through five tags: list missing, null, an object, a text, empty, two
// good elements, and a bad one among good ones.
TEST(DocV1FileTags, EveryTagLocatesAndParsesItsList) {
    const std::string version =
        R"({"id":"v","fileid":"f","groupid":"g","userid":"u","fsize":1,"mtime":2,"reason":0,
        "storid":"s","user_nickname":"n","user_pic":"p","isfirst":true,"fsha":"h","fver":1})";
    const std::string resource =
        R"({"id":"r","userid":"u","sha1":"s","storid":"st","ctime":1,"mtime":2,"size":3,"type":"t","name":"n","store":"k"})";
    // Some bad elements lack further members as well; the expected error belongs to the first
    // member that cannot be read. For {"id":"v","fileid":7} that is the numeric fileid, although
    // groupid is missing too.
    const TagCase cases[] = {
        {"RoamingInfos", runTag<RoamingInfos, RoamingInfo>, "roaminginfos", kRoaming.json(),
         kRoaming.without("path").json(), kNoKey, true},
        {"DoviUsers", runTag<DoviUsers, DoviUserInfo>, "users", R"({"user":{"nickname":"n"}})", "5",
         kNotObject, true},
        {"PreVersionInfos", runTag<PreVersionInfos, PreVersionInfo>, "preversions", version,
         R"({"id":"v","fileid":7})", kNotString, true},
        {"UserResourceInfos", runTag<UserResourceInfos, ResourceInfo>, "resources", resource,
         R"({"id":"r","userid":"u","sha1":"s","storid":"st","ctime":"soon"})", kNotInt64, false},
        {"FailInfos", runTag<FailInfos, FailInfo>, "faillist", R"({"result":"r","msg":"m"})",
         R"({"result":"r"})", kNoKey, false},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::string list = "\"" + c.key + "\":";
        // "after 0" comes from runTag: the failure is found before an element is appended.
        const std::string absent = c.required ? kNoKey + " after 0" : "=0";
        const std::string notArray = c.required ? kNotArray + " after 0" : "=0";
        EXPECT_EQ(outcome("{}", c.run), "=" + absent);
        EXPECT_EQ(outcome("{" + list + "null}", c.run), "=" + absent);
        EXPECT_EQ(outcome("{" + list + "{}}", c.run), "=" + notArray);
        // The text "[]" looks like a list but is not parsed as one.
        EXPECT_EQ(outcome("{" + list + "\"[]\"}", c.run), "=" + notArray);
        EXPECT_EQ(outcome("{" + list + "[]}", c.run), "==0");
        EXPECT_EQ(outcome("{" + list + "[" + c.good + "," + c.good + "]}", c.run), "==2");
        // A failing element fails the list; the elements before it were appended.
        EXPECT_EQ(
            outcome("{" + list + "[" + c.good + "," + c.good + "," + c.bad + "," + c.good + "]}", c.run),
            "=" + c.badError + " after 2");
    }
}

// FileInfos accepts three member names. A null member is skipped, the first one that is present is
// used, and with none the error is the general "json error" and not the missing-key one of the
// other tags.
TEST(DocV1FileTags, FileInfosTakesTheFirstPresentMember) {
    auto run = runTag<FileInfos, FileInfo>;
    const std::string file = kFile.json();
    const std::string other = kFile.with("fname", "\"other\"").json();
    // An array as root gives the same error as an answer without a list. A single file object
    // under "fileinfo" is not taken as a list of one; it yields no elements. In the last row the
    // good first file stays appended when the second one fails.
    const struct {
        std::string answer;
        std::string expected;
    } cases[] = {
        {"{}", "=error: json error after 0"},
        {R"({"fileinfos":null,"fileinfo":null,"files":null})", "=error: json error after 0"},
        {"[]", "=error: json error after 0"},
        {R"({"files":[]})", "==0"},
        {R"({"fileinfos":null,"fileinfo":[)" + file + "]}", "==1"},
        {R"({"fileinfos":[)" + file + "," + file + R"(],"files":[)" + file + "]}", "==2"},
        // A present member that is not an array ends the search with no elements.
        {R"({"fileinfos":{},"files":[)" + file + "]}", "==0"},
        {R"({"fileinfo":)" + file + "}", "==0"},
        {R"({"files":[)" + file + R"(,{"fname":"x"}]})", "=error: json object don't has the key! after 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.answer, run), c.expected) << c.answer;
    }

    // Both lists hold one file, so the count could not tell them apart; the different fname shows
    // that "fileinfo" is taken before "files".
    JsonQtDocument doc;
    ASSERT_TRUE(doc.parse(R"({"fileinfos":null,"fileinfo":[)" + other + "],\"files\":[" + file + "]}"));
    std::vector<FileInfo> files;
    FileInfos::fromJsonObject(doc.root(), files);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].fname, "other");
}

// Callers can rely on the vector having the order of the JSON array.
TEST(DocV1FileTags, ElementsKeepArrayOrder) {
    JsonQtDocument doc;
    ASSERT_TRUE(doc.parse("{\"roaminginfos\":[" + kRoaming.with("name", "\"1\"").json() + "," +
                          kRoaming.with("name", "\"2\"").json() + "," +
                          kRoaming.with("name", "\"3\"").json() + "]}"));
    std::vector<RoamingInfo> records;
    RoamingInfos::fromJsonObject(doc.root(), records);
    ASSERT_EQ(records.size(), 3u);
    // Joining the names checks all three positions at once; a swap would give, for example, "213".
    EXPECT_EQ(records[0].name + records[1].name + records[2].name, "123");
}

// ---------------------------------------------------------------------------------------------
// Special members.

TEST(DocV1FileSpecialMembers, DefaultsAreEmpty) {
    // Declared without an initialiser, so the zeros must come from the record's own defaults.
    const FileInfo f;
    // Texts print as nothing and the five numbers as 0, which leaves sixteen separators: for
    // example the third field, ctime, is the first 0.
    EXPECT_EQ(describe(f), "||0||0|0||||0||||||0|");
    // The two flags and the numbers are checked one by one, as there is no describe for this
    // record.
    const RoamingInfo r;
    EXPECT_FALSE(r.is_tmp);
    EXPECT_FALSE(r.deleted);
    EXPECT_EQ(r.size, 0);
    EXPECT_EQ(r.mtime, 0);
    EXPECT_EQ(DeviceInfo().last_time, 0);
    EXPECT_EQ(DoviUserInfo().regtime, 0);
    EXPECT_FALSE(DoviUserInfo().roamingswitch);
    EXPECT_EQ(TipsDelete().affected_rows, 0);
    EXPECT_EQ(ClientConfig().allow_cache, 0);
    EXPECT_EQ(RoamingListInfo().sort_time, 0);
    EXPECT_FALSE(PreVersionInfo().isfirst);
}

// Copies are member by member: the records' special members are defaulted.
static_assert(std::is_copy_constructible<FileExtraInfo>::value &&
                  std::is_copy_assignable<FileExtraInfo>::value &&
                  std::is_copy_constructible<RoamingListInfo>::value &&
                  std::is_copy_assignable<RoamingListInfo>::value &&
                  std::is_copy_constructible<FilePath>::value && std::is_copy_assignable<FilePath>::value,
              "records are values");

// Texts longer than the small-string buffer: a derived record whose destructor the base skipped
// leaks them, and the sanitizer build reports the mismatched delete.
TEST(DocV1FileSpecialMembers, DerivedRecordsDeleteThroughTheirBase) {
    // Both texts are too long for the small-string buffer and so own heap memory; creator belongs
    // to the derived part, which a skipped derived destructor would leave behind.
    auto card = std::make_unique<CardFileInfo>();
    card->creator.nickname.assign(200, 'n');
    card->fname.assign(100, 'f');
    // Ownership moves to a pointer whose deleter knows FileInfo alone, so from here on destruction
    // depends on the virtual destructor.
    std::unique_ptr<FileInfo> file = std::move(card);
    EXPECT_EQ(file->fname.size(), 100u);
    // The delete under test. Nothing is asserted afterwards: a wrong destructor shows up as a
    // sanitizer report.
    file.reset();

    // The same check for the roaming records, starting from a parsed one. kRoaming has no
    // "summary", so the long text is set by hand on the next line.
    auto roamingV3 = std::make_unique<RoamingInfoV3>(parse<RoamingInfoV3>(kRoaming.json()));
    roamingV3->summary.assign(200, 's');
    std::unique_ptr<RoamingInfo> roaming = std::move(roamingV3);
    // A base field read through the base pointer, showing that parsing the derived record also
    // filled the inherited part.
    EXPECT_EQ(roaming->original_device_name, "office pc");
    roaming.reset();
}

}  // namespace
}  // namespace pellora
