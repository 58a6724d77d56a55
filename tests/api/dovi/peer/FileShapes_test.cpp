// The V3 file client as the document service receives it.
#include "api/dovi/peer/DoviShapes.h"

namespace pellora::test {
namespace {

// Lives at namespace scope so that the commitFile lambda, which captures nothing, can take its
// address, and so that the pointer stays valid after the call returns.
const std::vector<std::string> kParentPath = {"Docs", "2024"};

const std::vector<DoviShape>& rows() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. A row holds its name, the call, then the expected method, path with query and
    // body, and near its end the answer to give and the text that answer must turn into. Expected
    // bodies list their keys in alphabetical order, not in argument order.
    static const std::vector<DoviShape> rows = {
        {"newEmptyFile",
         [](DoviApis& a, Delivery& d) {
             // The client methods take callbacks as weak pointers, so each lambda returns its
             // recorder to the caller. Without that the last owner would go away at the end of the
             // lambda and the answer would find no callback.
             auto c = recorder<FileInfoV3>(d);
             // An empty parent id goes out as the number 0, not as an empty string and not left
             // out.
             a.file.newEmptyFile(kShapeSession, "5", "", "New doc", c);
             return c;
         },
         "POST", "/api/v3/groups/5/files/new_empty", R"({"name":"New doc","parentid":0})", Server::kDocument,
         Signature::kSession, true, kFileJson, "id=41 group=5 parent=0 name=plan.docx"},
        {"createFolder",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<FileInfoV3>(d);
             // Here the parent id "0" stays a string in the body, while newEmptyFile sends a
             // number. The two forms are part of the expected shape and are not interchangeable.
             a.file.createFolder(kShapeSession, "5", "0", "Folder", c);
             return c;
         },
         "POST", "/api/v3/groups/5/files", R"({"name":"Folder","parentid":"0"})", Server::kDocument,
         Signature::kSession, false, kFileJson, "id=41 group=5 parent=0 name=plan.docx"},
        {"copyFiles",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<BatchResultV3>(d);
             // The target parent comes before the target group in the arguments: "7" becomes
             // target_parentid and "6" becomes target_groupid. The string ids are written as JSON
             // numbers, so {"41", "42"} becomes [41,42].
             a.file.copyFiles(kShapeSession, "5", {"41", "42"}, "7", "6", c);
             return c;
         },
         "POST", "/api/v3/groups/5/files/batch/copy",
         R"({"fileids":[41,42],"target_groupid":6,"target_parentid":7})", Server::kDocument,
         Signature::kSession, false, R"({"result":"ok","taskid":"t-1"})", "task=t-1 result=ok"},
        {"moveFiles",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<BatchResultV3>(d);
             // A null target group leaves target_groupid out of the body, while the empty target
             // parent is still sent, as 0.
             a.file.moveFiles(kShapeSession, "5", {"41"}, "", nullptr, c);
             return c;
         },
         "POST", "/api/v3/groups/5/files/batch/move", R"({"fileids":[41],"target_parentid":0})",
         Server::kDocument, Signature::kSession, false, R"({"result":"ok","taskid":"t-2"})",
         "task=t-2 result=ok"},
        {"deleteFiles",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<BatchResultV3>(d);
             // An empty list is still sent, as an empty array. The answer has no result key, so
             // the expected text ends right after "result=" and the missing key is not an error.
             a.file.deleteFiles(kShapeSession, "5", {}, c);
             return c;
         },
         "POST", "/api/v3/groups/5/files/batch/delete", R"({"fileids":[]})", Server::kDocument,
         Signature::kSession, false, R"({"taskid":"t-3"})", "task=t-3 result="},
        {"renameFile",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<FileInfoV3>(d);
             // The new name travels under the key fname, not under name as in the calls that
             // create a file.
             a.file.renameFile(kShapeSession, "5", "41", "Renamed", c);
             return c;
         },
         "PUT", "/api/v3/groups/5/files/41", R"({"fname":"Renamed"})", Server::kDocument, Signature::kSession,
         false, kFileJson, "id=41 group=5 parent=0 name=plan.docx"},
        {"getFile",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<FileInfoV3>(d);
             a.file.getFile(kShapeSession, "5", "41", c);
             return c;
         },
         "GET", "/api/v3/groups/5/files/41", "", Server::kDocument, Signature::kSession, false, kFileJson,
         "id=41 group=5 parent=0 name=plan.docx"},
        {"getBatchProgress",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<BatchProgress>(d);
             // The task id goes in the query and the group id in the path.
             a.file.getBatchProgress(kShapeSession, "5", "t-1", c);
             return c;
         },
         "GET", "/api/v3/groups/5/files/batch/progress?taskid=t-1", "", Server::kDocument,
         Signature::kSession, false, R"({"done":true,"progress":100})", "done=true progress=100"},
        {"getPreviewUrl",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::string>(d);
             // The file id comes before the group id here, the reverse of getFile. The file lands
             // in the path and the group in the query, next to the recycle flag.
             a.file.getPreviewUrl(kShapeSession, "41", "5", true, c);
             return c;
         },
         "GET", "/api/v3/files/41/preview?groupid=5&recycle=true", "", Server::kDocument, Signature::kSession,
         false, R"({"preview_url":"https://preview.example.test/41"})", "https://preview.example.test/41"},
        {"commitFile",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<FileInfoV3>(d);
             // Shares its method and path with createFolder, so the body alone tells the two
             // apart. The null after "s1" and the empty string after "tq7" add no key to the body,
             // while the size is written as a number and the parent path as an array.
             a.file.commitFile(kShapeSession, "5", "0", "up.docx", 2048, "ab12", &kParentPath, "s1", nullptr,
                               "tq7", "", c);
             return c;
         },
         "POST", "/api/v3/groups/5/files",
         R"({"name":"up.docx","parent_path":["Docs","2024"],"parentid":"0","sha1":"ab12","size":2048,)"
         R"("store":"tq7",)"
         R"("storeid":"s1"})",
         Server::kDocument, Signature::kSession, false, kFileJson, "id=41 group=5 parent=0 name=plan.docx"},
        {"getDownloadInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<DownloadInfo>(d);
             // A null store leaves the store parameter out of the query, and isblocks is written
             // even when false. The url, sha1 and store are read from the nested fileinfo object.
             a.file.getDownloadInfo(kShapeSession, "5", "41", false, nullptr, c);
             return c;
         },
         "GET", "/api/v3/groups/5/files/41/download?isblocks=false", "", Server::kDocument,
         Signature::kSession, false,
         R"({"fileinfo":{"url":"https://store.example.test/x","sha1":"ab","store":"tq7"}})",
         "url=https://store.example.test/x sha1=ab store=tq7"},
        {"getHistoryDownloadInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<DownloadInfo>(d);
             // The empty store is sent as "store=" with no value, unlike the null in
             // getDownloadInfo, which drops the parameter. The file id comes first here, then the
             // group, then the history entry, and the group goes in the query.
             a.file.getHistoryDownloadInfo(kShapeSession, "41", "5", "61", true, "", c);
             return c;
         },
         "GET", "/api/v3/files/41/histories/61/download?groupid=5&isblocks=true&store=", "",
         Server::kDocument, Signature::kSession, false,
         R"({"fileinfo":{"url":"https://store.example.test/h","sha1":"cd","store":"s3"}})",
         "url=https://store.example.test/h sha1=cd store=s3"},
    };
    return rows;
}

// One test runs the whole table, so a new row is covered as soon as it is added above.
TEST_F(DoviShapeTest, FileMethods) {
    checkRows(rows());
}

}  // namespace
}  // namespace pellora::test
