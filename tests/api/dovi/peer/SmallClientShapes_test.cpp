// The corporation, search, reading-position, history and label clients as the services receive them.
#include "api/dovi/peer/DoviShapes.h"

namespace pellora::test {
namespace {

// The lambda runs at once, so the query can be filled field by field and still be const. Fields
// not set here keep their defaults, and the searchFiles row shows which of them are sent all the
// same: offset=0, count=0, nameonly=false and include_folder=false.
const SearchFilesQueryV3 kQuery = [] {
    SearchFilesQueryV3 query;
    query.searchname = "plan";
    query.order = "desc";
    query.include_file = true;
    query.include_exts = "docx,pdf";
    return query;
}();
// These stand in for optional numbers that the history and label calls take by address.
const long long kZero = 0;
const long long kFive = 5;
const long long kTen = 10;

const std::vector<DoviShape>& rows() {
    // The server column differs between rows: search and history go to Server::kDrive, the other
    // clients to Server::kDocument. A request sent to the wrong one fails its row even when the
    // path is right.
    static const std::vector<DoviShape> rows = {
        {"getCorpMembers",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<CorpMemberInfo>>(d);
             // The corporation id is escaped in the path, so "corp 9" becomes corp%209. The answer
             // is a bare array, its ids are numbers, and the mail address is read from the nested
             // extends object.
             a.corp.getCorpMembers(kShapeSession, "corp 9", c);
             return c;
         },
         "GET", "/api/v3/mine/corp/corp%209/member", "", Server::kDocument, Signature::kSession, false,
         R"([{"nickname":"Ann","userid":7,"corpid":9,"extends":{"email":"a@x.test"}}])", "Ann/7/9/a@x.test;"},
        {"searchUsers",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<SearchUserInfo>>(d);
             // Offset and limit go out as from and size, and the 0 is sent. The expected line
             // shows id, name and phone, not the mail address or avatar.
             a.search.searchUsers(kShapeSession, "ann b", 0, 20, c);
             return c;
         },
         "GET", "/api/v3/search/users?q=ann%20b&from=0&size=20", "", Server::kDrive, Signature::kSession,
         false, R"({"users":[{"id":31,"name":"Ann","phone":"138","email":"a@x.test","avatar":""}]})",
         "31/Ann/138;"},
        {"searchFiles",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<SearchFilesResult>(d);
             // The comma in the extension list is escaped with lower-case hex digits, as %2c. The
             // address is compared as text, so %2C would not match. Booleans are written as true
             // and false, not as 1 and 0.
             a.search.searchFiles(kShapeSession, kQuery, c);
             return c;
         },
         "GET",
         "/api/v3/search/files?searchname=plan&offset=0&count=0&nameonly=false&order=desc&include_file=true"
         "&include_folder=false&include_exts=docx%2cpdf",
         "", Server::kDrive, Signature::kSession, false,
         R"({"status":1,"total":1,"files":[{"id":41,"groupid":5,"parentid":0,"fname":"plan.docx","fsize":10,)"
         R"("ftype":"file","ctime":1,"mtime":2,"store":3,"fver":1,"fsha":"ab","storeid":"s1",)"
         R"("deleted":false}]})",
         "status=1 total=1 files=41;"},
        {"switchFileSearch",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<SearchSwitchInfo>(d);
             // A PUT without arguments or body; the status in the result is the one the service
             // answers with.
             a.search.switchFileSearch(kShapeSession, c);
             return c;
         },
         "PUT", "/api/v3/search/files/switch", "", Server::kDrive, Signature::kSession, false,
         R"({"userid":"u-7","ctime":1,"mtime":2,"etime":3,"status":1})", "user=u-7 status=1"},
        {"getReadMemory",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<ReadMemoryInfo>(d);
             // The slash must become %2f or it would not stay part of the fileid value. The answer
             // names no file, so file=f/1 in the result has to come from the argument, in its
             // unescaped form. The page number lies several objects deep, under value, read_memory
             // and data.
             a.readMemo.getReadMemory(kShapeSession, "f/1", c);
             return c;
         },
         "GET", "/api/v3/profiles?key=read_memory&fileid=f%2f1", "", Server::kDocument, Signature::kSession,
         false, R"({"mtime":5,"value":{"read_memory":{"type":"t","device":"d","data":{"pageindex":3}}}})",
         "file=f/1 type=t device=d page=3 mtime=5"},
        {"setReadMemory",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<long long>(d);
             // The position is passed as JSON text and sent as a string value, not as a nested
             // object, so its quotes appear escaped inside the body. The callback gets the bare
             // mtime number, 77.
             a.readMemo.setReadMemory(kShapeSession, "f1", R"({"pageindex":4})", c);
             return c;
         },
         "PUT", "/api/v3/profiles?key=read_memory&fileid=f1", R"({"value":"{\"pageindex\":4}"})",
         Server::kDocument, Signature::kSession, false, R"({"mtime":77})", "77"},
        {"getHistories",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<FileHistoryInfo>>(d);
             // The group id comes after offset and count in the query, although it comes before
             // them in the call.
             a.history.getHistories(kShapeSession, "42", "5", &kZero, &kTen, c);
             return c;
         },
         "GET", "/api/v3/files/42/histories?offset=0&count=10&groupid=5", "", Server::kDrive,
         Signature::kSession, false,
         R"({"histories":[{"id":61,"fileid":42,"fname":"r.docx","fsize":1,"ftype":"file","mtime":1,)"
         R"("store":3,"fver":2,"fsha":"ab","storeid":"s","deleted":false,"reason":1}]})",
         "61@42;"},
        {"recoverHistory",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<FileHistoryInfo>(d);
             // The file and history ids are in the path and again in the body. There they stay
             // texts, while addLabel turns its group id into a number.
             a.history.recoverHistory(kShapeSession, "42", "5", "61", c);
             return c;
         },
         "POST", "/api/v3/files/42/histories/61/recover", R"({"fileid":"42","groupid":"5","historyid":"61"})",
         Server::kDrive, Signature::kSession, false, kHistoryJson, "61@42"},
        {"getLabelFiles",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<FileInfoV3>>(d);
             // The two optional numbers are independent: a null offset is left out while the count
             // of 5 is still sent.
             a.labels.getLabelFiles(kShapeSession, "lb1", nullptr, &kFive, c);
             return c;
         },
         "GET", "/api/v3/labels/lb1/files?count=5", "", Server::kDocument, Signature::kSession, false,
         R"({"files":[{"id":41,"groupid":5,"parentid":0,"fname":"plan.docx","fsize":10,"ftype":"file",)"
         R"("ctime":1,)"
         R"("mtime":2,"store":3,"fver":1,"fsha":"ab","storeid":"s1","deleted":false}]})",
         "id=41 group=5 parent=0 name=plan.docx;"},
        {"addLabel",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The group id "5" is a text in the call but a number in the body.
             a.labels.addLabel(kShapeSession, "42", "lb1", "5", c);
             return c;
         },
         "PUT", "/api/v3/files/42/labels/lb1", R"({"groupid":5})", Server::kDocument, Signature::kSession,
         false, "", "done"},
        {"removeLabelBatch",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The second id is 2^53 + 1, one more than a double can represent exactly, so it
             // checks that ids are converted as integers. The answer is the JSON value null, which
             // must count as success.
             a.labels.removeLabelBatch(kShapeSession, "lb1", {"42", "9007199254740993"}, c);
             return c;
         },
         "POST", "/api/v3/files/labels/lb1/batch/delete", R"({"fileids":[42,9007199254740993]})",
         Server::kDocument, Signature::kSession, false, "null", "done"},
        {"removeLabel",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // This DELETE carries a body: the group id has no place in the path, so dropping the
             // body would lose it.
             a.labels.removeLabel(kShapeSession, "42", "lb1", "5", c);
             return c;
         },
         "DELETE", "/api/v3/files/42/labels/lb1", R"({"groupid":5})", Server::kDocument, Signature::kSession,
         false, R"({"result":"ok"})", "done"},
    };
    return rows;
}

TEST_F(DoviShapeTest, CorpSearchReadMemoHistoryAndLabelMethods) {
    checkRows(rows());
}

}  // namespace
}  // namespace pellora::test
