// The V3 group and roaming clients as the document service receives them.
#include "api/dovi/peer/DoviShapes.h"

namespace pellora::test {
namespace {

// The list calls take optional numbers by pointer, where null means not given. These constants
// exist to have an address, and kZero shows that a zero which was given is still sent.
const long long kZero = 0;
const long long kTwenty = 20;
// Its digits must match max_mtime in the expected getRoamings path.
const long long kMaxMtime = 1700000000;
// The roaming list may come as a bare array.
const std::string kRoamings = std::string("[") + kRoamingJson + "]";

const std::vector<DoviShape>& rows() {
    // A local static is built when the test first asks for the table, after the namespace-scope
    // strings above are set up. The getRoamings row relies on that order, because it takes
    // kRoamings.c_str() while the table is being built.
    static const std::vector<DoviShape> rows = {
        {"createGroup",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<GroupInfoV3>(d);
             a.group.createGroup(kShapeSession, "Team A", c);
             return c;
         },
         "POST", "/api/v3/groups", R"({"name":"Team A"})", Server::kDocument, Signature::kSession, false,
         kGroupJson, "id=5 name=Team A recent=0"},
        {"getGroup",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<GroupInfoV3>(d);
             // The answer gives default as the string "true" and creator as an empty object, and
             // the record must still be read. The one entry in recent_members makes the expected
             // text end in recent=1.
             a.group.getGroup(kShapeSession, "5", false, c);
             return c;
         },
         "GET", "/api/v3/groups/5", "", Server::kDocument, Signature::kSession, false,
         R"({"id":5,"name":"Team A","default":"true","creator":{},"recent_members":[{"id":"7"}]})",
         "id=5 name=Team A recent=1"},
        {"getGroups",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<GroupInfoV3>>(d);
             // With all four flags set, the query holds include, ignore and multi_included. The
             // two ignored kinds share one parameter, and the comma between them is encoded as %2c
             // in lower case. The answer has no recent_members, which counts as recent=0, and each
             // element of a list closes with a semicolon in the expected text.
             a.group.getGroups(kShapeSession, true, true, true, true, c);
             return c;
         },
         "GET", "/api/v3/groups?include=recent_members&ignore=tmp%2cspecial&multi_included=true", "",
         Server::kDocument, Signature::kSession, false,
         R"({"groups":[{"id":5,"name":"Team A","default":false,"creator":{"id":"7"}}]})",
         "id=5 name=Team A recent=0;"},
        {"getGroupFiles",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<FileInfoV3>>(d);
             // The offset is 0 but its pointer is not null, so "offset=0" must appear in the
             // query. The parameters are expected in the same order as the arguments.
             a.group.getGroupFiles(kShapeSession, "5", "0", &kZero, &kTwenty, "mtime", "desc", "docx", "all",
                                   c);
             return c;
         },
         "GET",
         "/api/v3/groups/5/files?parentid=0&offset=0&count=20&orderby=mtime&order=desc&exts=docx&filter=all",
         "", Server::kDocument, Signature::kSession, false,
         R"({"files":[{"id":41,"groupid":5,"parentid":0,"fname":"plan.docx","fsize":10,"ftype":"file",)"
         R"("ctime":1,)"
         R"("mtime":2,"store":3,"fver":1,"fsha":"ab","storeid":"s1","deleted":false}]})",
         "id=41 group=5 parent=0 name=plan.docx;"},
        {"getSpecialGroup",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<GroupInfoV3>(d);
             // The word special stands where getGroup puts an id, and the answer is read as the
             // same kind of group record.
             a.group.getSpecialGroup(kShapeSession, c);
             return c;
         },
         "GET", "/api/v3/groups/special", "", Server::kDocument, Signature::kSession, false, kGroupJson,
         "id=5 name=Team A recent=0"},
        {"getRootPermissions",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<Permission>>(d);
             // The ids go out as numbers. In the answer one groupid is a number and the other a
             // string, and both have to be read, giving "5/0;6/8;".
             a.group.getRootPermissions(kShapeSession, {"5", "6"}, c);
             return c;
         },
         "POST", "/api/v3/groups/root_permission", R"({"groupids":[5,6]})", Server::kDocument,
         Signature::kSession, false,
         R"({"permission":[{"groupid":5,"fileid":0},{"groupid":"6","fileid":8}]})", "5/0;6/8;"},
        {"addMembers",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<GroupUserInfoV3>>(d);
             // The user id is sent as the number 31 but comes back as the string "31" inside the
             // members array.
             a.group.addMembers(kShapeSession, "5", {"31"}, "member", c);
             return c;
         },
         "POST", "/api/v3/groups/5/members", R"({"role":"member","userids":[31]})", Server::kDocument,
         Signature::kSession, false, R"({"members":[{"id":"31","role":"member"}]})", "31:member;"},
        {"removeMember",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // A call without a result uses voidRecorder, which reports "done". The answer body is
             // empty here, and that must count as success and not as a failed parse.
             a.group.removeMember(kShapeSession, "5", "31", c);
             return c;
         },
         "DELETE", "/api/v3/groups/5/members/31", "", Server::kDocument, Signature::kSession, false, "",
         "done"},
        {"deleteGroup",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The answer has a body this time, and a call without a result must still end in
             // "done".
             a.group.deleteGroup(kShapeSession, "5", c);
             return c;
         },
         "DELETE", "/api/v3/groups/5", "", Server::kDocument, Signature::kSession, false,
         R"({"result":"ok"})", "done"},
        {"setMemberRole",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The account goes in the body beside the role, while the group "0" and the user id
             // stay in the path.
             a.group.setMemberRole(kShapeSession, "0", "31", "admin", "ann@x.test", c);
             return c;
         },
         "PUT", "/api/v3/groups/0/members/31", R"({"account":"ann@x.test","role":"admin"})",
         Server::kDocument, Signature::kSession, false, "", "done"},
        {"getRoamings",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<RoamingInfoV3>>(d);
             // The null last argument adds nothing to the query. The answer is a bare array with
             // no enclosing object, and the list is read from it directly.
             a.roaming.getRoamings(kShapeSession, &kMaxMtime, &kTwenty, "docx", "writer", nullptr, c);
             return c;
         },
         "GET", "/api/v3/roaming?max_mtime=1700000000&count=20&ext=docx&app_type=writer", "", Server::kDocument,
         Signature::kSession, false, kRoamings.c_str(), "r-1:44 opv=4;"},
        {"destroyRoamings",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The string id is written as a JSON number, so {"44"} becomes [44].
             a.roaming.destroyRoamings(kShapeSession, {"44"}, c);
             return c;
         },
         "POST", "/api/v3/roaming/batch/destory", R"({"fileids":[44]})", Server::kDocument,
         Signature::kSession, false, "", "done"},
        {"deleteRoaming",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // A roaming id need not be numeric: r-1 goes into the path as it is, hyphen included.
             a.roaming.deleteRoaming(kShapeSession, "r-1", c);
             return c;
         },
         "DELETE", "/api/v3/roaming/r-1", "", Server::kDocument, Signature::kSession, false, "", "done"},
    };
    return rows;
}

// Both clients share one table and one test, so the name of a row is what tells a failure apart.
TEST_F(DoviShapeTest, GroupAndRoamingMethods) {
    checkRows(rows());
}

}  // namespace
}  // namespace pellora::test
