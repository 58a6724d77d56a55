// The V1 group client as the document service receives it.
#include <stdexcept>

#include "api/dovi/peer/DoviShapes.h"

namespace pellora::test {
namespace {

// These are named objects because the file listing methods take offset and count by pointer, which
// lets a null pointer mean "not sent". getGroupCards takes its two numbers by value.
const long long kZero = 0;
const long long kTwenty = 20;
const long long kMtime = 1700000000;
const long long kFifty = 50;

// The file record behind both list answers. Its fileid and fname make the expected "41:plan.docx";
// the other fields are there to be parsed.
const char kV1File[] =
    R"({"fsha":"ab","ctime":1,"parent":"0","fsize":10,"fver":1,"userid":"7","ftype":"file","fname":"plan.docx",)"
    R"("mtime":2,"groupid":"5","fileid":"41"})";
// getGroupFiles reads its list from "fileinfos", while getPrivateFiles reads it from "files",
// hence the separate kBareFiles below around the same record.
const std::string kFiles = std::string(R"({"fileinfos":[)") + kV1File + "]}";
// Shared by createGroup, getGroup and getJoinGroup. The member count comes as a string, and the
// shown text leaves it out.
const char kGroup[] = R"({"group":{"groupid":"5","name":"Team A","group_type":"normal","member_count":"3"}})";
// Wrapped twice below: in an array under "members" for the list, and as a plain object under
// "member" for a single lookup.
const char kMember[] =
    R"({"utype":"normal","pic":"p","userid":"31","regtime":1,"role":"admin","nickname":"Ann"})";
const std::string kMembers = std::string(R"({"members":[)") + kMember + "]}";
const std::string kOneMember = std::string(R"({"member":)") + kMember + "}";
const std::string kBareFiles = std::string(R"({"files":[)") + kV1File + "]}";
// Holds a null note, empty arrays and an empty last_remark, all of which must parse without
// failing the card. The shown text takes the id c-1, the group 5, user 7 and the remark count 2.
const char kCard[] =
    R"({"creator":{"userid":"7"},"title":"t","target_id":"41","detail":"d","ctype":"file","id":"c-1",)"
    R"("display":"1","istop":"0","editor":{"userid":"7"},"file":[],"mtime":1,"remarkcount":2,)"
    R"("group_disabled":"0","groupid":"5","actions":[],"icon":"i","note":null,"last_remark":{}})";
const std::string kCards = std::string(R"({"cards":[)") + kCard + "]}";

// Each call builds a recorder bound to the Delivery, hands it to the client as the callback and
// returns it to the shared checker. The recorder's type must be the one the method delivers. The
// answers given with c_str() come from strings at file scope, which outlive the table.
const std::vector<DoviShape>& rows() {
    static const std::vector<DoviShape> rows = {
        {"getGroups",
         [](DoviApis& a, Delivery& d) {
             // The second group has no group_type, so its entry is shown with nothing between the
             // last space and the semicolon: "group 6 B ;".
             auto c = recorder<std::vector<GroupInfo>>(d);
             a.groups.getGroups(kShapeSession, c);
             return c;
         },
         "GET", "/api/groups", "", Server::kDocument, Signature::kSession, false,
         R"({"groups":[{"groupid":"5","name":"Team A","group_type":"normal"},{"groupid":"6","name":"B"}]})",
         "group 5 Team A normal;group 6 B ;"},
        {"getTemporaryGroup",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<GroupInfo>(d);
             a.groups.getTemporaryGroup(kShapeSession, c);
             return c;
         },
         "GET", "/api/groups/temporary", "", Server::kDocument, Signature::kSession, false,
         R"({"group":{"groupid":"6","name":"Tmp","group_type":"tmp"}})", "group 6 Tmp tmp"},
        {"createGroup",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<GroupInfo>(d);
             // The type is sent under the key "type", although the answers call the same thing
             // "group_type".
             a.groups.createGroup(kShapeSession, "Team A", "normal", c);
             return c;
         },
         "POST", "/api/groups", R"({"name":"Team A","type":"normal"})", Server::kDocument,
         Signature::kSession, false, kGroup, "group 5 Team A normal"},
        {"getPrivateGroup",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<GroupInfo>(d);
             // The answer is the bare group object, without the "group" wrapper that getGroup and
             // getTemporaryGroup unpack.
             a.groups.getPrivateGroup(kShapeSession, c);
             return c;
         },
         "GET", "/api/groups/private", "", Server::kDocument, Signature::kSession, false,
         R"({"groupid":"7","name":"Mine","group_type":"private"})", "group 7 Mine private"},
        {"getGroupFiles",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<FileInfo>>(d);
             // Offset 0 is sent because the pointer is not null; a zero value does not count as
             // missing. The space in the filter checks the escaping: "doc x" becomes "doc%20x".
             a.groups.getGroupFiles(kShapeSession, "5", "doc x", &kZero, &kTwenty, "mtime", "desc", c);
             return c;
         },
         "GET", "/api/groups/5/files?filter=doc%20x&offset=0&count=20&orderby=mtime&order=desc", "",
         Server::kDocument, Signature::kSession, false, kFiles.c_str(), "41:plan.docx;"},
        {"getPrivateFiles",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<FileInfo>>(d);
             // The null offset and the empty orderby both vanish from the query, which leaves
             // filter, count and order in that sequence.
             a.groups.getPrivateFiles(kShapeSession, "all", nullptr, &kTwenty, "", "asc", c);
             return c;
         },
         "GET", "/api/groups/private/files?filter=all&count=20&order=asc", "", Server::kDocument,
         Signature::kSession, false, kBareFiles.c_str(), "41:plan.docx;"},
        {"getMyGroups",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<GroupInfo>>(d);
             a.groups.getMyGroups(kShapeSession, c);
             return c;
         },
         "GET", "/api/groups/mine", "", Server::kDocument, Signature::kSession, false,
         R"({"groups":[{"groupid":"5","name":"Team A"}]})", "group 5 Team A ;"},
        {"getMyGroupCount",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<GroupCountInfo>(d);
             // The numbers sit inside a "count" object, and only total and normal reach the shown
             // text.
             a.groups.getMyGroupCount(kShapeSession, c);
             return c;
         },
         "GET", "/api/groups/mine/count", "", Server::kDocument, Signature::kSession, false,
         R"({"count":{"super":0,"normal":2,"total":3,"advanced":1,"team":0}})", "total=3 normal=2"},
        {"getGroup",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<GroupInfo>(d);
             a.groups.getGroup(kShapeSession, "5", c);
             return c;
         },
         "GET", "/api/groups/5", "", Server::kDocument, Signature::kSession, false, kGroup,
         "group 5 Team A normal"},
        {"getJoinGroup",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<GroupInfo>(d);
             // Shares its path with joinGroup below; GET reads the group and POST joins it.
             a.groups.getJoinGroup(kShapeSession, "5", c);
             return c;
         },
         "GET", "/api/groups/5/join", "", Server::kDocument, Signature::kSession, false, kGroup,
         "group 5 Team A normal"},
        {"joinGroup",
         [](DoviApis& a, Delivery& d) {
             // Methods without a result use voidRecorder, whose success shows as "done" whatever
             // JSON the answer held.
             auto c = voidRecorder(d);
             a.groups.joinGroup(kShapeSession, "5", "j01n", c);
             return c;
         },
         "POST", "/api/groups/5/join", R"({"chkcode":"j01n"})", Server::kDocument, Signature::kSession, false,
         R"({"result":"ok"})", "done"},
        {"quitGroup",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // Both the request body and the answer are empty, so the client must count an empty
             // reply as success and not try to read JSON from it.
             a.groups.quitGroup(kShapeSession, "5", c);
             return c;
         },
         "POST", "/api/groups/5/quit", "", Server::kDocument, Signature::kSession, false, "", "done"},
        {"getJoinUrl",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<GroupJoinInfo>(d);
             // The delivered record is read from the nested "link" object, not from the top level.
             a.groups.getJoinUrl(kShapeSession, "5", c);
             return c;
         },
         "GET", "/api/groups/5/join_url", "", Server::kDocument, Signature::kSession, false,
         R"({"link":{"url":"https://join.example.test/5","chkcode":"j01n"}})",
         "https://join.example.test/5 j01n"},
        {"upgradeGroup",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<UpgradeGroup>(d);
             // The key here is "grouptype", without the underscore. The answer gives the cost as a
             // number and the wealth as a string, and both come out as plain numbers: cost=30
             // wealth=70.
             a.groups.upgradeGroup(kShapeSession, "5", "advanced", c);
             return c;
         },
         "PUT", "/api/groups/5/upgrade", R"({"grouptype":"advanced"})", Server::kDocument,
         Signature::kSession, false, R"({"msg":"upgraded","cost_per_month":30,"wealth":"70"})",
         "upgraded cost=30 wealth=70"},
        {"renameGroup",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             a.groups.renameGroup(kShapeSession, "5", "Team B", c);
             return c;
         },
         "PUT", "/api/groups/5/rename", R"({"name":"Team B"})", Server::kDocument, Signature::kSession, false,
         R"({"result":"ok"})", "done"},
        {"getCreationInfos",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<GroupTypeInfo>>(d);
             a.groups.getCreationInfos(kShapeSession, c);
             return c;
         },
         "GET", "/api/groups/creationinfos", "", Server::kDocument, Signature::kSession, false,
         R"({"creationinfos":[{"group_type":"normal","created_count":1,"free_count":2,"member_limit":50,)"
         R"("file_limit":100,"price":0}]})",
         "normal limit=50;"},
        {"resetChkcode",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::string>(d);
             // A PUT without a body: the service makes the new code, and the string stored under
             // "chkcode" is what the callback gets.
             a.groups.resetChkcode(kShapeSession, "5", c);
             return c;
         },
         "PUT", "/api/groups/5/chkcode", "", Server::kDocument, Signature::kSession, false,
         R"({"chkcode":"n3w1"})", "n3w1"},
        {"deleteGroup",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             a.groups.deleteGroup(kShapeSession, "5", c);
             return c;
         },
         "DELETE", "/api/groups/5", "", Server::kDocument, Signature::kSession, false, "", "done"},
        {"getGroupCards",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<CardInfo>>(d);
             // The query ends in detail=1, which no argument supplies; the client adds it itself.
             a.groups.getGroupCards(kShapeSession, "5", "file", kMtime, kFifty, c);
             return c;
         },
         "GET", "/api/groups/5/cards?filter=file&mtime=1700000000&count=50&detail=1", "", Server::kDocument,
         Signature::kSession, false, kCards.c_str(), "card c-1@5 by 7 remarks=2;"},
        {"getMembers",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<GroupUserInfo>>(d);
             // The nickname has a space to check the escaping. The canned answer ignores the
             // filter, so it is no matter that it names "Ann".
             a.groups.getMembers(kShapeSession, "5", "An n", c);
             return c;
         },
         "GET", "/api/groups/5/members?nickname=An%20n", "", Server::kDocument, Signature::kSession, false,
         kMembers.c_str(), "31:admin:Ann;"},
        {"getMember",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<GroupUserInfo>(d);
             a.groups.getMember(kShapeSession, "5", "31", c);
             return c;
         },
         "GET", "/api/groups/5/members/31", "", Server::kDocument, Signature::kSession, false,
         kOneMember.c_str(), "31:admin:Ann"},
        {"setMemberRole",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // Reading, changing and removing a member all use the path /api/groups/5/members/31;
             // only the HTTP method, and the role in this body, tell them apart.
             a.groups.setMemberRole(kShapeSession, "5", "31", "admin", c);
             return c;
         },
         "PUT", "/api/groups/5/members/31", R"({"role":"admin"})", Server::kDocument, Signature::kSession,
         false, "", "done"},
        {"removeMember",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             a.groups.removeMember(kShapeSession, "5", "31", c);
             return c;
         },
         "DELETE", "/api/groups/5/members/31", "", Server::kDocument, Signature::kSession, false, "", "done"},
        {"getInviteUrl",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::string>(d);
             // The one row here that goes to a v3 path. The link is read from "invite_url" at the
             // top level and delivered as a plain string.
             a.groups.getInviteUrl(kShapeSession, "5", c);
             return c;
         },
         "GET", "/api/v3/groups/5/invite_info", "", Server::kDocument, Signature::kSession, false,
         R"({"invite_url":"https://invite.example.test/5"})", "https://invite.example.test/5"},
    };
    return rows;
}

TEST_F(DoviShapeTest, V1GroupMethods) {
    checkRows(rows());
}

// The builder asks for gzip on every request; the private file list has always sent that line a
// second time, and the service sees both.
TEST_F(DoviShapeTest, PrivateFilesAskForGzipTwice) {
    // Finds a row by its name, so reordering the table cannot change which request is checked. A
    // renamed row throws and fails the test instead of being skipped. The row is returned by
    // value.
    const auto row = [](const std::string& name) {
        for (const DoviShape& shape : rows()) {
            if (name == shape.name) {
                return shape;
            }
        }
        throw std::out_of_range(name);
    };
    // checkRow sends the request, and lastDocumentRequest() then reads the latest one, so each
    // header check has to come directly after its own row.
    checkRow(row("getPrivateFiles"));
    EXPECT_EQ(lastDocumentRequest().headerValues("Accept-Encoding"),
              (std::vector<std::string>{"gzip", "gzip"}));
    // A second list method serves as the comparison: it must carry the header once, which shows
    // that the double line belongs to the private list and not to the shared builder.
    checkRow(row("getGroupFiles"));
    EXPECT_EQ(lastDocumentRequest().headerValues("Accept-Encoding"), std::vector<std::string>{"gzip"});
}

}  // namespace
}  // namespace pellora::test
