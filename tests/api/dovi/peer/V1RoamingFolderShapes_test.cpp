// The V1 roaming and folder clients as the document service receives them.
#include "api/dovi/peer/DoviShapes.h"

namespace pellora::test {
namespace {

// Kept as named objects because the clients take optional numbers by pointer; a null pointer
// leaves the parameter out of the request.
const long long kZero = 0;
const long long kTwenty = 20;
const long long kSort = 1700000000;
const long long kEnd = 1700000500;
const long long kStart = 1699990000;
const long long kFileCtime = 1699999000;

const std::string kOneRoaming = std::string(R"({"result":"ok","roaminginfo":)") + kRoamingJson + "}";
const std::string kRoamings = std::string(R"({"roaminginfos":[)") + kRoamingJson + "]}";
// The sort time comes as a string and is one more than kSort. The expected "sort=1700000001"
// therefore proves that the value was read from the answer and not echoed from the request.
const std::string kPeriod =
    std::string(R"({"roaminginfos":[)") + kRoamingJson + R"(],"sort_time":"1700000001"})";
// A folder has the same shape as a file record and is parsed into FileInfo; only the ftype says
// what it is.
const char kFolder[] =
    R"({"fsha":"ab","ctime":1,"parent":"0","fsize":0,"fver":1,"userid":"7","ftype":"folder","fname":"Drafts",)"
    R"("mtime":2,"groupid":"5","fileid":"48"})";
// The key "fileinfo" holds a single object here but an array in kFolderList below, so the two
// answers cannot stand in for each other.
const std::string kFolderAnswer = std::string(R"({"result":"ok","fileinfo":)") + kFolder + "}";
const std::string kFolderList = std::string(R"({"fileinfo":[)") + kFolder + "]}";

// Fills the fields that createRoamingInfo sends, so the expected body shows every key at once.
// Adding a field here means extending that row's body or query as well.
RoamingCreateInfo everyField() {
    RoamingCreateInfo info;
    info.fileid = "44";
    info.name = "notes.docx";
    info.app_type = "writer";
    info.operation = "open";
    info.current_device_id = "device-1";
    info.current_device_type = "pc";
    info.current_device_name = "desk";
    info.size = 4096;
    info.status = "normal";
    info.groupid = "5";
    info.parentid = "0";
    // A pointer to a constant at file scope, so it stays valid after this function has returned
    // the struct.
    info.file_ctime = &kFileCtime;
    info.path = "/notes.docx";
    info.summary = "s";
    // This field is sent in the query and not in the body. Its space checks the escaping: "ext 1"
    // becomes "external=ext%201".
    info.external = "ext 1";
    // Still sent when false: the expected body contains "is_third_party":false.
    info.is_third_party = false;
    info.location = "home";
    return info;
}

// The folder id ends up in the path and the rest in the query. Offset and count are pointers to
// the file's constants, so the returned request never refers to a dead local.
FolderListRequest folderList() {
    FolderListRequest request;
    request.folderid = "48";
    request.filter = "all";
    request.offset = &kZero;
    request.count = &kTwenty;
    request.orderby = "fname";
    request.order = "asc";
    return request;
}

const std::vector<DoviShape>& rows() {
    static const std::vector<DoviShape> rows = {
        {"getRoamingPeriod",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<RoamingListInfo>(d);
             // The call passes the app type before offset and count, but the query puts it last.
             // The three times keep their order: sort, end, start.
             a.roamings.getRoamingPeriod(kShapeSession, &kSort, &kEnd, &kStart, "writer", &kZero, &kTwenty,
                                         c);
             return c;
         },
         "GET",
         "/api/roaminginfos/period?sort_time=1700000000&end_time=1700000500&start_time=1699990000&offset=0"
         "&count=20&app_type=writer",
         "", Server::kDocument, Signature::kSession, true, kPeriod.c_str(),
         "sort=1700000001 r-1:44:notes.docx;"},
        {"getFileRoamingInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<RoamingInfo>(d);
             a.roamings.getFileRoamingInfo(kShapeSession, "44", c);
             return c;
         },
         "GET", "/api/files/44/roaminginfo", "", Server::kDocument, Signature::kSession, false,
         kOneRoaming.c_str(), "r-1:44:notes.docx"},
        {"getCollection",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<RoamingListInfo>(d);
             // Both null pointers drop their parameters, which leaves only offset=0 and count=20
             // in the query.
             a.roamings.getCollection(kShapeSession, nullptr, &kZero, &kTwenty, nullptr, c);
             return c;
         },
         "GET", "/api/roaminginfos/collection?offset=0&count=20", "", Server::kDocument, Signature::kSession,
         false, kPeriod.c_str(), "sort=1700000001 r-1:44:notes.docx;"},
        {"createRoamingInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<RoamingExistFileInfo>(d);
             // The answer holds a roaming record and no file, so the delivered text names r-1 and
             // leaves "file=" empty.
             a.roamings.createRoamingInfo(kShapeSession, everyField(), c);
             return c;
         },
         "POST", "/api/roaminginfos?external=ext%201",
         R"({"app_type":"writer","current_device_id":"device-1","current_device_name":"desk",)"
         R"("current_device_type":"pc","file_ctime":1699999000,"fileid":"44","groupid":"5",)"
         R"("is_third_party":false,"location":"home","name":"notes.docx","operation":"open","parentid":"0",)"
         R"("path":"/notes.docx","size":4096,"status":"normal","summary":"s"})",
         Server::kDocument, Signature::kSession, true, kOneRoaming.c_str(), "kind=0 roaming=r-1 file="},
        {"getRoamingInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<RoamingInfo>(d);
             // Expects the bare record, whereas getFileRoamingInfo unwraps it from "roaminginfo".
             a.roamings.getRoamingInfo(kShapeSession, "r-1", c);
             return c;
         },
         "GET", "/api/roaminginfos/r-1", "", Server::kDocument, Signature::kSession, false, kRoamingJson,
         "r-1:44:notes.docx"},
        {"updateRoamingInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<RoamingInfo>(d);
             // Any caller's number is not copied through: 7 is expected as "collection":1. The
             // empty thumbnail is sent although the call does not pass one.
             a.roamings.updateRoamingInfo(kShapeSession, "r-1", 7, "normal", "s", c);
             return c;
         },
         "PUT", "/api/roaminginfos/r-1", R"({"collection":1,"status":"normal","summary":"s","thumbnail":""})",
         Server::kDocument, Signature::kSession, true, kOneRoaming.c_str(), "r-1:44:notes.docx"},
        {"deleteRoamingInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             a.roamings.deleteRoamingInfo(kShapeSession, "r-1", c);
             return c;
         },
         "DELETE", "/api/roaminginfos/r-1", "", Server::kDocument, Signature::kSession, false, "", "done"},
        {"deleteRoamingInfoKeepFile",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // Uses the v2 path with delete_file=0, unlike deleteRoamingInfo, which sends no such
             // parameter.
             a.roamings.deleteRoamingInfoKeepFile(kShapeSession, "77", c);
             return c;
         },
         "DELETE", "/api/v2/roaminginfos/77?delete_file=0", "", Server::kDocument, Signature::kSession, false,
         "", "done"},
        {"getFileRoamingInfoByIp",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<RoamingInfo>(d);
             // Sends the same request as getFileRoamingInfo and reads the same answer; the rows
             // differ in the flag before the answer, which is true here.
             a.roamings.getFileRoamingInfoByIp(kShapeSession, "44", c);
             return c;
         },
         "GET", "/api/files/44/roaminginfo", "", Server::kDocument, Signature::kSession, true,
         kOneRoaming.c_str(), "r-1:44:notes.docx"},
        {"getRoamingInfoByPath",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<RoamingInfo>(d);
             // The escaping of the path is stricter than usual and uses lower-case hex: slashes
             // become %2f and even the dot becomes %2e, while the space is %20. The device id
             // comes first in the query although it is the second argument.
             a.roamings.getRoamingInfoByPath(kShapeSession, "/docs/a b.docx", "device-1", c);
             return c;
         },
         "GET", "/api/roaminginfo?original_device_id=device-1&path=%2fdocs%2fa%20b%2edocx", "",
         Server::kDocument, Signature::kSession, false, kRoamingJson, "r-1:44:notes.docx"},
        {"getRoamingInfos",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<RoamingInfo>>(d);
             // The null end time is skipped, so offset follows start_time directly.
             a.roamings.getRoamingInfos(kShapeSession, &kStart, nullptr, &kZero, &kTwenty, "writer pro", c);
             return c;
         },
         "GET", "/api/roaminginfos?start_time=1699990000&offset=0&count=20&app_type=writer%20pro", "",
         Server::kDocument, Signature::kSession, true, kRoamings.c_str(), "r-1:44:notes.docx;"},
        {"setRoamingSwitch",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The call names no user, so the u-7 in the path has to come from the session. The
             // boolean is sent as the number 1.
             a.roamings.setRoamingSwitch(kShapeSession, true, c);
             return c;
         },
         "PUT", "/api/users/u-7/roamingswitch", R"({"switch":1})", Server::kDocument, Signature::kSession,
         false, R"({"result":"ok"})", "done"},
        {"createFolder",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<FileInfo>(d);
             // The group goes into the path and the parent into the body, next to the name.
             a.folders.createFolder(kShapeSession, "5", "0", "Drafts", c);
             return c;
         },
         "POST", "/api/groups/5/folders", R"({"name":"Drafts","parentid":"0"})", Server::kDocument,
         Signature::kSession, false, kFolderAnswer.c_str(), "48:Drafts"},
        {"getFolderMetadata",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<FileInfo>(d);
             // The answer is the folder record itself, without the "fileinfo" wrapper that
             // createFolder reads.
             a.folders.getFolderMetadata(kShapeSession, "48", c);
             return c;
         },
         "GET", "/api/folders/48/metadata", "", Server::kDocument, Signature::kSession, false, kFolder,
         "48:Drafts"},
        {"listFolder",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<FileInfo>>(d);
             a.folders.listFolder(kShapeSession, folderList(), c);
             return c;
         },
         "GET", "/api/folders/48?filter=all&offset=0&count=20&orderby=fname&order=asc", "", Server::kDocument,
         Signature::kSession, false, kFolderList.c_str(), "48:Drafts;"},
        {"renameFolder",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::string>(d);
             // What is delivered is the service's message, "renamed", and not the folder's new
             // name.
             a.folders.renameFolder(kShapeSession, "48", "Old", c);
             return c;
         },
         "PUT", "/api/folders/48/rename", R"({"name":"Old"})", Server::kDocument, Signature::kSession, false,
         R"({"result":"ok","msg":"renamed"})", "renamed"},
    };
    return rows;
}

// The group client's tests use this fixture too, so a test name has to be unique across both
// suites.
TEST_F(DoviShapeTest, V1RoamingAndFolderMethods) {
    checkRows(rows());
}

}  // namespace
}  // namespace pellora::test
