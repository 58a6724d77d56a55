// The V1 user, user-resource, search and remark clients as the document service receives them.
#include "api/dovi/peer/DoviShapes.h"

namespace pellora::test {
namespace {

// Zero is passed by pointer, so a given offset of 0 can be told from no offset: the search rows
// expect offset=0 in the query.
const long long kZero = 0;
const long long kTwenty = 20;
const long long kSort = 1700000000;

// One resource serves both forms of answer: bare for createResource and getResource, and inside
// "resources" for the list. The expected "doc/12:theme.xml" is its type, id and name.
const char kResource[] =
    R"({"id":"12","userid":"7","sha1":"ab","storid":"s-1","ctime":1,"mtime":2,"size":512,"type":"doc",)"
    R"("name":"theme.xml","store":"rv"})";
const std::string kResources = std::string(R"({"resources":[)") + kResource + "]}";
// The expected "41:plan.docx;" comes from fileid and fname. The parent, group and user ids all
// differ from 41, so reading the wrong id would show.
const char kV1File[] =
    R"({"fsha":"ab","ctime":1,"parent":"0","fsize":10,"fver":1,"userid":"7","ftype":"file","fname":"plan.docx",)"
    R"("mtime":2,"groupid":"5","fileid":"41"})";
const std::string kFiles = std::string(R"({"fileinfos":[)") + kV1File + "]}";
const std::string kRoamings = std::string(R"({"roaminginfos":[)") + kRoamingJson + "]}";
// The remark's own id, its parent's id and its card's id are all different, so "remark rm-1 on c-1
// by 7: nice" fails if the parser mixes them up.
const char kRemark[] =
    R"({"id":"rm-1","parentid":"rm-0","userid":"7","creator":{"nickname":"Bo","pic":"p","userid":"7","utype":"n"},)"
    R"("cardid":"c-1","content":"nice","ctime":1,"istop":"0","actions":["delete"]})";
const std::string kOneRemark = std::string(R"({"remark":)") + kRemark + "}";
const std::string kRemarks = std::string(R"({"remarks":[)") + kRemark + "]}";
// Creator and editor have different user ids, so "by 7" in the expected text proves that the
// creator is the one reported. The count of remarks arrives as the text "2".
const char kCard[] =
    R"({"card":{"creator":{"userid":"7"},"title":"t","target_id":"41","detail":"d","ctype":"file","id":"c-1",)"
    R"("display":"1","istop":"0","editor":{"userid":"8"},"file":{},"mtime":1,"remarkcount":"2",)"
    R"("group_disabled":"0","groupid":"5","actions":["remark"],"icon":"i","note":{},"last_remark":[]}})";

// Type ends up in the path (/api/user_resources/doc), while the other seven fields make up the
// body.
ResourceCreateInfo newResource() {
    ResourceCreateInfo info;
    info.name = "theme.xml";
    info.type = "doc";
    info.store = "rv";
    info.size = 512;
    info.sha1 = "ab";
    info.storid = "s-1";
    info.file_meta = "m";
    // Each text becomes an object of its own in the body:
    // [{"commit_meta":"c1"},{"commit_meta":"c2"}].
    info.commit_metas = {"c1", "c2"};
    return info;
}

// Both file searches share this request, so their queries must be identical and just the path
// differs.
FileSearchRequest fileSearch() {
    FileSearchRequest request;
    request.searchname = "plan";
    // The dot in "x.ls" shows that extensions are encoded one by one before they are joined: the
    // dot becomes %2e, while the comma between the entries stays literal, giving doc,x%2els.
    request.exts = {"doc", "x.ls"};
    request.offset = &kZero;
    request.count = &kTwenty;
    request.orderby = "mtime";
    return request;
}

// The order of the query is the client's, not that of these assignments: app_type and sort_time
// are sent ahead of offset and count.
RoamingSearchRequest roamingSearch() {
    RoamingSearchRequest request;
    request.name = "notes";
    request.exts = {"docx"};
    request.offset = &kZero;
    request.count = &kTwenty;
    request.sort_time = &kSort;
    request.app_type = "writer";
    return request;
}

// The card id selects the path /api/cards/c-1/remarks, and the other three fields form the query
// in the order filter, id, count.
CardRemarksRequest cardRemarks() {
    CardRemarksRequest request;
    request.cardid = "c-1";
    request.filter = "all";
    request.id = "rm-0";
    request.count = &kTwenty;
    return request;
}

// The table is built once, on the first call, and keeps pointers into the answer texts above, so
// those texts must not be moved into a function or changed. The flag before each answer is true
// for the five user-resource rows and false for the others.
const std::vector<DoviShape>& rows() {
    static const std::vector<DoviShape> rows = {
        {"getUserInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<DoviUserInfo>(d);
             a.users.getUserInfo(kShapeSession, "31", c);
             return c;
         },
         "GET", "/api/users/31", "", Server::kDocument, Signature::kSession, false,
         R"({"user":{"userid":"31","nickname":"Ann"}})", "31:Ann"},
        {"getClientConfig",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<ClientConfig>(d);
             // The caller gives nothing but a session, so client_type and cfg_key are supplied by
             // the client itself. The value of "cfg" is a text that holds JSON, which has to be
             // parsed a second time to reach allow_cache.
             a.users.getClientConfig(kShapeSession, c);
             return c;
         },
         "GET", "/api/client_cfg?client_type=android&cfg_key=v1", "", Server::kDocument, Signature::kSession,
         false, R"({"cfg":"{\"allow_cache\":1}"})", "allow_cache=1"},
        {"getUsers",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<DoviUserInfo>>(d);
             // The ids are joined into one text member, "31,32". The answer mixes both forms a
             // user can have in the list, a plain object and one wrapped in "user", and both must
             // be read.
             a.users.getUsers(kShapeSession, {"31", "32"}, c);
             return c;
         },
         "POST", "/api/users", R"({"userids":"31,32"})", Server::kDocument, Signature::kSession, false,
         R"({"users":[{"userid":"31","nickname":"Ann"},{"user":{"userid":"32","nickname":"Bo"}}]})",
         "31:Ann;32:Bo;"},
        {"getUserByNickname",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<DoviUserInfo>(d);
             a.users.getUserByNickname(kShapeSession, "Ann B", c);
             return c;
         },
         "GET", "/api/users?nickname=Ann%20B", "", Server::kDocument, Signature::kSession, false,
         R"({"user":{"userid":"31","nickname":"Ann B"}})", "31:Ann B"},
        {"setNickname",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The new name goes into the query of a PUT whose body is empty.
             a.users.setNickname(kShapeSession, "Ann", c);
             return c;
         },
         "PUT", "/api/users?nickname=Ann", "", Server::kDocument, Signature::kSession, false, "", "done"},
        {"createResource",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<ResourceInfo>(d);
             // The size stays a number in the body, 512 without quotes, beside the text members.
             a.resources.createResource(kShapeSession, newResource(), c);
             return c;
         },
         "POST", "/api/user_resources/doc",
         R"({"commit_metas":[{"commit_meta":"c1"},{"commit_meta":"c2"}],"file_meta":"m","name":"theme.xml",)"
         R"("sha1":"ab","size":512,"store":"rv","storid":"s-1"})",
         Server::kDocument, Signature::kSession, true, kResource, "doc/12:theme.xml"},
        {"getResources",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<ResourceInfo>>(d);
             a.resources.getResources(kShapeSession, "doc", c);
             return c;
         },
         "GET", "/api/user_resources/doc", "", Server::kDocument, Signature::kSession, true,
         kResources.c_str(), "doc/12:theme.xml;"},
        {"getResource",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<ResourceInfo>(d);
             // Type and id share a single path segment, so the slash between them is sent as %2f:
             // "doc" and "12" give doc%2f12.
             a.resources.getResource(kShapeSession, "doc", "12", c);
             return c;
         },
         "GET", "/api/user_resources/doc%2f12", "", Server::kDocument, Signature::kSession, true, kResource,
         "doc/12:theme.xml"},
        {"deleteResource",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             a.resources.deleteResource(kShapeSession, "doc", "12", c);
             return c;
         },
         "DELETE", "/api/user_resources/doc%2f12", "", Server::kDocument, Signature::kSession, true, "",
         "done"},
        {"getResourceDownloadInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<UnivDownloadInfo>(d);
             // A dot in the type is encoded as well, so "doc.x" and "12" give doc%2ex%2f12. The
             // client adds isblocks=1 by itself. The store asked for is tq7 but the answer names
             // rv, and rv is what must be delivered.
             a.resources.getResourceDownloadInfo(kShapeSession, "doc.x", "12", "tq7", c);
             return c;
         },
         "GET", "/api/user_resources/doc%2ex%2f12/download?isblocks=1&store=tq7", "", Server::kDocument,
         Signature::kSession, true, R"({"store":"rv","url":"https://store.example.test/r/12"})",
         "store=rv url=https://store.example.test/r/12"},
        {"searchFiles",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<FileInfo>>(d);
             a.v1Search.searchFiles(kShapeSession, fileSearch(), c);
             return c;
         },
         "GET", "/api/files/search?searchname=plan&exts=doc,x%2els&offset=0&count=20&orderby=mtime", "",
         Server::kDocument, Signature::kSession, false, kFiles.c_str(), "41:plan.docx;"},
        {"searchGroupFiles",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<FileInfo>>(d);
             // The group id moves the search under /api/groups/5 and is not repeated in the query.
             a.v1Search.searchGroupFiles(kShapeSession, "5", fileSearch(), c);
             return c;
         },
         "GET", "/api/groups/5/files/search?searchname=plan&exts=doc,x%2els&offset=0&count=20&orderby=mtime",
         "", Server::kDocument, Signature::kSession, false, kFiles.c_str(), "41:plan.docx;"},
        {"searchRoamingInfos",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<RoamingInfo>>(d);
             a.v1Search.searchRoamingInfos(kShapeSession, roamingSearch(), c);
             return c;
         },
         "GET",
         "/api/roaminginfos/"
         "search?name=notes&exts=docx&app_type=writer&sort_time=1700000000&offset=0&count=20",
         "", Server::kDocument, Signature::kSession, false, kRoamings.c_str(), "r-1:44:notes.docx;"},
        {"getCard",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<CardInfo>(d);
             a.remarks.getCard(kShapeSession, "c-1", "all", c);
             return c;
         },
         "GET", "/api/cards/c-1?filter=all", "", Server::kDocument, Signature::kSession, false, kCard,
         "card c-1@5 by 7 remarks=2"},
        {"getCardRemarks",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<RemarkInfo>>(d);
             a.remarks.getCardRemarks(kShapeSession, cardRemarks(), c);
             return c;
         },
         "GET", "/api/cards/c-1/remarks?filter=all&id=rm-0&count=20", "", Server::kDocument,
         Signature::kSession, false, kRemarks.c_str(), "remark rm-1 on c-1 by 7: nice;"},
        {"createRemark",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<RemarkInfo>(d);
             // The answer wraps the new remark in "remark", unlike the list calls, which read
             // "remarks".
             a.remarks.createRemark(kShapeSession, "c-1", "rm-0", "nice", c);
             return c;
         },
         "POST", "/api/remarks", R"({"cardid":"c-1","content":"nice","parentid":"rm-0"})", Server::kDocument,
         Signature::kSession, false, kOneRemark.c_str(), "remark rm-1 on c-1 by 7: nice"},
        {"deleteRemark",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             a.remarks.deleteRemark(kShapeSession, "rm-1", c);
             return c;
         },
         "DELETE", "/api/remarks/rm-1", "", Server::kDocument, Signature::kSession, false, "", "done"},
        {"getConversation",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<RemarkInfo>>(d);
             // A conversation has the same list form as the remarks of a card, so the same answer
             // and the same expected text serve both rows.
             a.remarks.getConversation(kShapeSession, "rm-1", c);
             return c;
         },
         "GET", "/api/remarks/rm-1/conversation", "", Server::kDocument, Signature::kSession, false,
         kRemarks.c_str(), "remark rm-1 on c-1 by 7: nice;"},
        {"setRemarkTop",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The flag is passed and sent as text, so the body holds "1" in quotes.
             a.remarks.setRemarkTop(kShapeSession, "rm-1", "1", c);
             return c;
         },
         "PUT", "/api/remarks/rm-1", R"({"istop":"1"})", Server::kDocument, Signature::kSession, false, "",
         "done"},
    };
    return rows;
}

TEST_F(DoviShapeTest, V1UserResourceSearchAndRemarkMethods) {
    checkRows(rows());
}

}  // namespace
}  // namespace pellora::test
