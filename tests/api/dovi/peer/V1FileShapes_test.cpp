// The V1 file client's operations as the document service receives them.
#include "api/dovi/peer/DoviShapes.h"
#include "api/dovi/peer/V1FileRecords.h"

namespace pellora::test {
namespace {

using v1file::abcHashes;
using v1file::kFile;
using v1file::record;

// Passed by address as the optional offset and count of listFiles, where a pointer to 0 differs
// from a null pointer.
const long long kZero = 0;
const long long kTwenty = 20;

// The block list "abc" gives, as sent.
const std::string kAbcBlocks = std::string(R"("blockinfos":[{"md5":")") + v1file::kAbcMd5 + R"(","sha1":")" +
                               v1file::kAbcSha1 + R"(","size":3}])";
// Must stay below kAbcBlocks: strings in one source file are initialised in the order of their
// definition, and this one copies the other. The members are in alphabetical order, as in the
// other bodies here.
const std::string kBlockUploadBody =
    "{" + kAbcBlocks + R"(,"groupid":"5","name":"abc.bin","parentid":"0","size":3})";
// A plan for one block and one node. The expected line shows them as nodes=1 and blocks=bm-0.
const char kBlockPlan[] =
    R"({"file_meta":"fm-1","secure_key":"00ff","node_urls":["https://rv.example.test"],)"
    R"("block_metas":[{"block_meta":"bm-0","commit_meta":"","is_existed":0}]})";
// The failed file's own result and msg are what the rows expect, as "12:locked:in use;". The outer
// result is ok, so a partly failed batch still reaches the callback as a success with a list.
const char kFailList[] =
    R"({"result":"ok","faillist":[{"fileid":"12","result":"locked","fname":"b","msg":"in use"}]})";

// Uploads, commits and downloads.
const std::vector<DoviShape>& transferRows() {
    // The flag after the signature is true in some rows and false in others here, so check it for
    // each new operation and do not copy it from a neighbour.
    static const std::vector<DoviShape> rows = {
        {"requestUnivUpload never sends checkname",
         [](DoviApis& a, Delivery& d) {
             auto c = record<UnivUploadAuthInfo>(d);
             UnivUploadRequest request;
             request.groupid = "5";
             request.store = "qn";
             request.name = "up.docx";
             request.sha1 = "ab12";
             request.size = 10;
             request.check_exist = true;
             // Set on purpose although the expected body has no checkname: the row fails if the
             // client starts to send it. check_exist, set just above, is sent.
             request.checkname = true;
             // The answer names no store, so store=qn comes from the request. The upload
             // information is delivered as JSON text with its members sorted: the answer starts
             // with token, the result with exist_fname.
             a.v1File.requestUnivUpload(kShapeSession, request, c);
             return c;
         },
         "POST", "/api/files/upload/univ_request",
         R"({"check_exist":true,"groupid":"5","name":"up.docx","sha1":"ab12","size":10,"store":"qn"})",
         Server::kDocument, Signature::kSession, true,
         R"({"exist":true,"uploadinfo":{"token":"t","exist_fname":true,"fname":"up(1).docx"}})",
         R"(store=qn exist=1 fname=up(1).docx info={"exist_fname":true,"fname":"up(1).docx","token":"t"})"},
        {"requestTq7Block",
         [](DoviApis& a, Delivery& d) {
             auto c = record<Tq7BlockUploadInfo>(d);
             // The object key is sent as objectkey but answered as object_key, which stands
             // outside uploadinfo, while the url and authorization stand inside it. The part
             // number 3 goes out as a JSON number.
             a.v1File.requestTq7Block(kShapeSession, "obj/1", "uploading", "u-1", "text/plain", 3, c);
             return c;
         },
         "POST", "/api/files/upload/tq7_block",
         R"({"content_type":"text/plain","objectkey":"obj/1","part_number":3,"stage":"uploading","uploadid":"u-1"})",
         Server::kDocument, Signature::kSession, true,
         R"({"object_key":"obj/1","uploadinfo":{"authorization":"a-1","bucket_name":"b","content_type":"text/plain",)"
         R"("date":"d","url":"https://tq7.example.test/b/obj/1?partNumber=3"}})",
         "obj/1 https://tq7.example.test/b/obj/1?partNumber=3 a-1 text/plain"},
        {"requestBlockUpload",
         [](DoviApis& a, Delivery& d) {
             auto c = record<RVUploadBlocksInfo>(d);
             // The size of 3 is the length of "abc" and appears twice in the body: for the whole
             // file and for its one block. The plan in the answer has no stoid, so that part of
             // the result is empty.
             a.v1File.requestBlockUpload(kShapeSession, "5", "0", 3, "abc.bin", abcHashes(), c);
             return c;
         },
         "POST", "/api/files/upload/request", kBlockUploadBody.c_str(), Server::kDocument,
         Signature::kSession, true, kBlockPlan, "stoid= meta=fm-1 key=00ff nodes=1 blocks=bm-0;"},
        {"requestRVUpload sends what requestBlockUpload sends",
         [](DoviApis& a, Delivery& d) {
             auto c = record<RVUploadBlocksInfo>(d);
             // The answer holds nothing but stoid. The block members are absent and have to read
             // as empty, with nodes=0, and not as a failure.
             a.v1File.requestRVUpload(kShapeSession, "5", "0", 3, "abc.bin", abcHashes(), c);
             return c;
         },
         "POST", "/api/files/upload/request", kBlockUploadBody.c_str(), Server::kDocument,
         Signature::kSession, true, R"({"stoid":"rv-9"})", "stoid=rv-9 meta= key= nodes=0 blocks="},
        {"commitBlockedFile",
         [](DoviApis& a, Delivery& d) {
             auto c = record<FileInfo>(d);
             BlockedCommitInfo info;
             // Two empty fields with different outcomes: an empty secure_guid is left out of the
             // body, while the empty storid below is sent as "storid":"".
             info.secure_guid = "";
             info.storid = "";
             info.name = "abc.bin";
             info.sha1 = "ab";
             info.store = "rv";
             // Each text is wrapped in an object of its own, so "c1" becomes {"commit_meta":"c1"}.
             // The order of the list is kept.
             info.commit_metas = {"c1", "c2"};
             info.size = 3;
             // The group id 5 goes into the path; the parent id 0 and the file id 41 go into the
             // body. The delivered record is the one in the answer, so its name is plan.docx and
             // not abc.bin.
             a.v1File.commitBlockedFile(kShapeSession, "5", "0", "41", info, c);
             return c;
         },
         "POST", "/api/groups/5/files_blocked",
         R"({"commit_metas":[{"commit_meta":"c1"},{"commit_meta":"c2"}],"fileid":"41","name":"abc.bin",)"
         R"("parentid":"0","sha1":"ab","size":3,"store":"rv","storid":""})",
         Server::kDocument, Signature::kSession, true, kFile, "41:plan.docx"},
        {"commitBlockedRoamingFile",
         [](DoviApis& a, Delivery& d) {
             auto c = record<FileInfo>(d);
             BlockedCommitInfo info;
             info.secure_guid = "g-1";
             info.file_meta = "fm-1";
             info.name = "notes.docx";
             info.sha1 = "cd";
             info.store = "bigtq7";
             info.object_key = "obj/2";
             // A size of 0 is a valid value here and must appear in the body as "size":0.
             info.size = 0;
             a.v1File.commitBlockedRoamingFile(kShapeSession, "44", info, c);
             // No commit_metas and no storid are set, and neither appears in the body. That
             // differs from commitBlockedFile, which sends storid even when it is empty. The file
             // id 44 is in the path alone.
             return c;
         },
         "PUT", "/api/roamingfiles/blocked/44",
         R"({"file_meta":"fm-1","name":"notes.docx","object_key":"obj/2","secure_guid":"g-1","sha1":"cd","size":0,)"
         R"("store":"bigtq7"})",
         Server::kDocument, Signature::kSession, true, kFile, "41:plan.docx"},
        {"getUnivDownloadInfo reads the answer with the requested store",
         [](DoviApis& a, Delivery& d) {
             auto c = record<UnivDownloadInfo>(d);
             // The store argument is sent unchanged, as one text. The answer does not say which
             // store it chose, so the delivered record repeats the whole requested text. The false
             // argument becomes isblocks=0.
             a.v1File.getUnivDownloadInfo(kShapeSession, false, "bigtq7_tq7_qn_rv", "41", c);
             return c;
         },
         "GET", "/api/files/41/download?store=bigtq7_tq7_qn_rv&isblocks=0", "", Server::kDocument,
         Signature::kSession, true, R"({"fileinfo":{"url":"https://tq7.example.test/x","sha1":"ab"}})",
         "store=bigtq7_tq7_qn_rv url=https://tq7.example.test/x"},
        {"getUnivHistoryDownloadInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = record<UnivDownloadInfo>(d);
             // Here the answer does name a store, and it wins: s3 was asked for, but qn is
             // delivered. The row above covers the other case, where the requested value fills the
             // gap.
             a.v1File.getUnivHistoryDownloadInfo(kShapeSession, true, "s3", "61", c);
             return c;
         },
         "GET", "/api/history/61/download?store=s3&isblocks=1", "", Server::kDocument, Signature::kSession,
         true, R"({"fileinfo":{"store":"qn","url":"https://qn.example.test/y"}})",
         "store=qn url=https://qn.example.test/y"},
        {"commitFile",
         [](DoviApis& a, Delivery& d) {
             auto c = record<FileInfo>(d);
             // The braces fill the commit data by position: name, digest, key, secure_guid, size.
             // The first four are texts, so swapping two of them still compiles and shows up only
             // in the body. The empty secure_guid is left out.
             a.v1File.commitFile(kShapeSession, "5", "0", {"up.docx", "ab", "k-1", "", 10}, c);
             return c;
         },
         "POST", "/api/groups/5/files/commit",
         R"({"key":"k-1","name":"up.docx","parentid":"0","sha1":"ab","size":10})", Server::kDocument,
         Signature::kSession, false, kFile, "41:plan.docx"},
        {"commitRoamingFile sends the digest as hash and sha1",
         [](DoviApis& a, Delivery& d) {
             auto c = record<FileInfo>(d);
             // The same positional list, now with a secure_guid, which is therefore sent. The
             // digest cd goes out under two names, and both members must be present.
             a.v1File.commitRoamingFile(kShapeSession, "44", {"notes.docx", "cd", "k-2", "g-2", 7}, c);
             return c;
         },
         "PUT", "/api/roamingfiles/44/commit",
         R"({"hash":"cd","key":"k-2","name":"notes.docx","secure_guid":"g-2","sha1":"cd","size":7})",
         Server::kDocument, Signature::kSession, false, kFile, "41:plan.docx"},
        {"getRVDownloadInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = record<RVDownloadInfo>(d);
             // Unlike getUnivDownloadInfo, this call sends no store parameter, although the path
             // is the same.
             a.v1File.getRVDownloadInfo(kShapeSession, "41", c);
             return c;
         },
         "GET", "/api/files/41/download?isblocks=0", "", Server::kDocument, Signature::kSession, true,
         R"({"fileinfo":{"url":"https://rv.example.test/41","sha1":"ab"}})", "https://rv.example.test/41 ab"},
        {"getRVDownloadBlocksInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = record<RVDownloadBlocksInfo>(d);
             // isblocks=1 changes the layout of the answer: fileinfo now holds a list of blocks
             // with their own addresses instead of one url. The sha1 ab belongs to the file, b0 to
             // the block.
             a.v1File.getRVDownloadBlocksInfo(kShapeSession, "41", c);
             return c;
         },
         "GET", "/api/files/41/download?isblocks=1", "", Server::kDocument, Signature::kSession, true,
         R"({"fileinfo":{"blocks":[{"sha1":"b0","size":3,"urls":["https://rv.example.test/b0"]}],)"
         R"("secure_key":"00ff","sha1":"ab"}})",
         "ab key=00ff blocks=b0/3@https://rv.example.test/b0;"},
        {"getHistoryRVDownloadBlocksInfo goes without the address list",
         [](DoviApis& a, Delivery& d) {
             auto c = record<RVDownloadBlocksInfo>(d);
             // The flag is false here, while the row above has true for the same isblocks=1. An
             // empty block list is a valid answer and ends the line after "blocks=".
             a.v1File.getHistoryRVDownloadBlocksInfo(kShapeSession, "61", c);
             return c;
         },
         "GET", "/api/history/61/download?isblocks=1", "", Server::kDocument, Signature::kSession, false,
         R"({"fileinfo":{"blocks":[],"secure_key":"00ff","sha1":"ab"}})", "ab key=00ff blocks="},
        {"getUploadUrl always sends the size",
         [](DoviApis& a, Delivery& d) {
             auto c = record<std::string>(d);
             // The size of 0 is sent, where getUploadPermission would leave it out. In the name
             // both the space and the dot are escaped: "a b.docx" becomes a%20b%2edocx.
             a.v1File.getUploadUrl(kShapeSession, "5", "0", "a b.docx", 0, c);
             return c;
         },
         "GET", "/api/files/upload/request?groupid=5&parentid=0&size=0&name=a%20b%2edocx", "",
         Server::kDocument, Signature::kSession, true, R"({"upload_url":"https://up.example.test/1"})",
         "https://up.example.test/1"},
        {"getUploadUrl fails without an address",
         [](DoviApis& a, Delivery& d) {
             auto c = record<std::string>(d);
             // The service answers with status 200, but upload_url is missing, so the call must
             // fail and not deliver an empty address. The failure text repeats the status and the
             // raw answer, with two spaces after 200 that have to be kept.
             a.v1File.getUploadUrl(kShapeSession, "5", "0", "n", 3, c);
             return c;
         },
         "GET", "/api/files/upload/request?groupid=5&parentid=0&size=3&name=n", "", Server::kDocument,
         Signature::kSession, true, R"({"result":"ok"})", R"(failed 200  {"result":"ok"})"},
        {"createFile sends the key as storid",
         [](DoviApis& a, Delivery& d) {
             auto c = record<FileInfo>(d);
             // Takes the same positional data as commitFile, but the key k-3 is sent as storid.
             // Unlike commitRoamingFile, it sends the digest once, as sha1.
             a.v1File.createFile(kShapeSession, "5", "0", {"new.docx", "ef", "k-3", "g-3", 12}, c);
             return c;
         },
         "POST", "/api/groups/5/files",
         R"({"name":"new.docx","parentid":"0","secure_guid":"g-3","sha1":"ef","size":12,"storid":"k-3"})",
         Server::kDocument, Signature::kSession, false, kFile, "41:plan.docx"},
        {"createBlockedRoamingFile",
         [](DoviApis& a, Delivery& d) {
             auto c = record<FileInfo>(d);
             BlockedFileCreateInfo info;
             info.name = "abc.bin";
             info.size = 3;
             info.sha1 = "ab";
             info.store = "rv";
             info.storid = "rv-9";
             // Stays out of the body because it is empty, as in commitBlockedFile.
             info.secure_guid = "";
             info.commit_metas = {"c1"};
             // Creating has no file id yet, so the path ends at blocked, and the method is POST
             // instead of the PUT that commits an existing roaming file.
             a.v1File.createBlockedRoamingFile(kShapeSession, info, c);
             return c;
         },
         "POST", "/api/roamingfiles/blocked",
         R"({"commit_metas":[{"commit_meta":"c1"}],"name":"abc.bin","sha1":"ab","size":3,"store":"rv",)"
         R"("storid":"rv-9"})",
         Server::kDocument, Signature::kSession, true, kFile, "41:plan.docx"},
        {"getS3UploadAuthInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = record<S3UploadAuthInfo>(d);
             // The digest argument is sent as hash in the query. The expected line shows the
             // bucket and key as b/ab, with the expiry number as it was answered.
             a.v1File.getS3UploadAuthInfo(kShapeSession, "5", "0", "n", 10, "ab", c);
             return c;
         },
         "GET", "/api/files/uptoken?groupid=5&parentid=0&name=n&size=10&hash=ab", "", Server::kDocument,
         Signature::kSession, false,
         R"({"uptoken":{"accesskey":"AK","secretkey":"SK","sessiontoken":"ST","bucket":"b","expires":99,"key":"ab"}})",
         "AK b/ab until 99"},
        {"getS3DownloadInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = record<S3DownloadInfo>(d);
             // The request equals that of getRVDownloadInfo, but url and md5 are at the top level
             // of this answer, not in fileinfo. The two operations therefore cannot share one
             // parser unchanged.
             a.v1File.getS3DownloadInfo(kShapeSession, "41", c);
             return c;
         },
         "GET", "/api/files/41/download?isblocks=0", "", Server::kDocument, Signature::kSession, true,
         R"({"url":"https://s3.example.test/b/41","md5":"m5"})", "https://s3.example.test/b/41 m5"},
    };
    return rows;
}

// Everything else.
const std::vector<DoviShape>& fileRows() {
    // In this table too, the flag after the signature varies by operation; getFileMetadata,
    // getFileExtraInfo and newEmptyFile have true.
    static const std::vector<DoviShape> rows = {
        {"ping without a text",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // A null text means no parameter, so the address has no query at all. The next row
             // passes an empty text and expects "?t=": the client must test the pointer, not the
             // length.
             a.v1File.ping(kShapeSession, nullptr, c);
             return c;
         },
         "GET", "/api/ping", "", Server::kDocument, Signature::kSession, false, R"({"result":"ok"})", "done"},
        {"ping with an empty text",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             a.v1File.ping(kShapeSession, "", c);
             return c;
         },
         "GET", "/api/ping?t=", "", Server::kDocument, Signature::kSession, false, R"({"result":"ok"})",
         "done"},
        {"getUploadPermission leaves a size of 0 out",
         [](DoviApis& a, Delivery& d) {
             auto c = record<FileUploadPermission>(d);
             // The size of 0 counts as unknown and is dropped, while the parent id "0" is a text
             // that is not empty and is sent.
             a.v1File.getUploadPermission(kShapeSession, "5", "0", 0, "a b.docx", c);
             return c;
         },
         "GET", "/api/files/upload/permission?groupid=5&parentid=0&name=a%20b%2edocx", "", Server::kDocument,
         Signature::kSession, false, R"({"result":"ok","msg":"go"})", "ok/go"},
        {"getUploadPermission with a size",
         [](DoviApis& a, Delivery& d) {
             auto c = record<FileUploadPermission>(d);
             // Now the size is sent, between the ids and the name, and the empty parent id is
             // dropped. A refusal such as fileSizeLimit is delivered as a record, not as a failed
             // call, so the caller has to look at the result.
             a.v1File.getUploadPermission(kShapeSession, "5", "", 2048, "n", c);
             return c;
         },
         "GET", "/api/files/upload/permission?groupid=5&size=2048&name=n", "", Server::kDocument,
         Signature::kSession, false, R"({"result":"fileSizeLimit","msg":"too big"})",
         "fileSizeLimit/too big"},
        {"getFileMetadata",
         [](DoviApis& a, Delivery& d) {
             auto c = record<FileInfo>(d);
             a.v1File.getFileMetadata(kShapeSession, "41", c);
             return c;
         },
         "GET", "/api/files/41/metadata", "", Server::kDocument, Signature::kSession, true, kFile,
         "41:plan.docx"},
        {"getFileExtraInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = record<FileExtraInfo>(d);
             // The result keeps the outer "ok" in front of the file, so this operation delivers
             // more of the answer than getFileMetadata does from the same JSON.
             a.v1File.getFileExtraInfo(kShapeSession, "41", "roaming", c);
             return c;
         },
         "GET", "/api/files/41/extra_info?extra=roaming", "", Server::kDocument, Signature::kSession, true,
         kFile, "ok 41:plan.docx"},
        {"listFiles with nothing optional",
         [](DoviApis& a, Delivery& d) {
             auto c = record<std::vector<FileInfo>>(d);
             // Null numbers and empty texts are left out alike, so no "?" follows the id. The
             // files are listed under fileinfos in the answer.
             a.v1File.listFiles(kShapeSession, "40", "", nullptr, nullptr, "", "", c);
             return c;
         },
         "GET", "/api/files/40", "", Server::kDocument, Signature::kSession, false,
         R"({"fileinfos":[{"fsha":"ab","ctime":1,"parent":"40","fsize":10,"fver":1,"userid":"7","ftype":"file",)"
         R"("fname":"in.docx","mtime":2,"groupid":"5","fileid":"43"}]})",
         "43:in.docx;"},
        {"listFiles with everything",
         [](DoviApis& a, Delivery& d) {
             auto c = record<std::vector<FileInfo>>(d);
             // The query order is filter, offset, count, orderby, order. An empty array in the
             // answer gives an empty list, which is shown as an empty text.
             a.v1File.listFiles(kShapeSession, "40", "docx", &kZero, &kTwenty, "mtime", "desc", c);
             return c;
         },
         "GET", "/api/files/40?filter=docx&offset=0&count=20&orderby=mtime&order=desc", "", Server::kDocument,
         Signature::kSession, false, R"({"files":[]})", ""},
        {"deleteFiles joins the ids",
         [](DoviApis& a, Delivery& d) {
             auto c = record<std::vector<FailInfo>>(d);
             // The ids are sent as one text with commas, "11,12,13", not as a JSON array as in the
             // V3 calls. Three files were asked for, and the result lists just the one that
             // failed.
             a.v1File.deleteFiles(kShapeSession, "5", {"11", "12", "13"}, c);
             return c;
         },
         "POST", "/api/groups/5/files_delete_v2", R"({"fileids":"11,12,13"})", Server::kDocument,
         Signature::kSession, false, kFailList, "12:locked:in use;"},
        {"deleteFiles without ids sends no body",
         [](DoviApis& a, Delivery& d) {
             auto c = record<std::vector<FailInfo>>(d);
             // With no ids the request is still sent, but without a body. An answer that has no
             // faillist counts as an empty list of failures.
             a.v1File.deleteFiles(kShapeSession, "5", {}, c);
             return c;
         },
         "POST", "/api/groups/5/files_delete_v2", "", Server::kDocument, Signature::kSession, false,
         R"({"result":"ok"})", ""},
        {"moveFiles puts the target into the path",
         [](DoviApis& a, Delivery& d) {
             auto c = record<std::vector<FailInfo>>(d);
             // Three ids play different parts: 5 is the group in the first half of the path, 6
             // ends the path, and 7 goes into the body as targetid.
             a.v1File.moveFiles(kShapeSession, "5", {"11"}, "6", "7", c);
             return c;
         },
         "PUT", "/api/groups/5/files/move/6", R"({"fileids":"11","targetid":"7"})", Server::kDocument,
         Signature::kSession, false, kFailList, "12:locked:in use;"},
        {"copyFiles takes its ids last",
         [](DoviApis& a, Delivery& d) {
             auto c = record<std::vector<FailInfo>>(d);
             // In moveFiles the ids come third, here they come after both targets. The group id 5
             // and the targets 6 and 7 are all texts, so a mix-up compiles and shows in the path
             // or in targetid.
             a.v1File.copyFiles(kShapeSession, "5", "6", "7", {"11", "12"}, c);
             return c;
         },
         "PUT", "/api/groups/5/files/copy_v2/6", R"({"fileids":"11,12","targetid":"7"})", Server::kDocument,
         Signature::kSession, false, R"({"faillist":[]})", ""},
        {"renameFile",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The name goes into the JSON body, so its space and dot stay as they are; the
             // escaping in the other rows applies to names in the query.
             a.v1File.renameFile(kShapeSession, "41", "new name.docx", c);
             return c;
         },
         "PUT", "/api/files/41/rename", R"({"name":"new name.docx"})", Server::kDocument, Signature::kSession,
         false, R"({"result":"ok"})", "done"},
        {"getPreVersions",
         [](DoviApis& a, Delivery& d) {
             auto c = record<std::vector<PreVersionInfo>>(d);
             // The id in the path is that of the file, 41, while the result starts with the id of
             // the version, 61. Both arrive as texts.
             a.v1File.getPreVersions(kShapeSession, "41", c);
             return c;
         },
         "GET", "/api/history/41", "", Server::kDocument, Signature::kSession, false,
         R"({"preversions":[{"id":"61","fileid":"41","groupid":"5","userid":"7","fsize":1,"mtime":2,"reason":1,)"
         R"("storid":"s","user_nickname":"Ann","user_pic":"","isfirst":false,"fsha":"ab","fver":2}]})",
         "61@41;"},
        {"newEmptyFile",
         [](DoviApis& a, Delivery& d) {
             auto c = record<FileInfo>(d);
             // The name in the body is the requested one, but the delivered record is the
             // answer's, hence plan.docx. The group id is sent in the body, not in the path.
             a.v1File.newEmptyFile(kShapeSession, "5", "0", "New doc.docx", c);
             return c;
         },
         "POST", "/api/files/new_empty", R"({"groupid":"5","name":"New doc.docx","parentid":"0"})",
         Server::kDocument, Signature::kSession, true, kFile, "41:plan.docx"},
        {"getFileRemarks",
         [](DoviApis& a, Delivery& d) {
             auto c = record<std::vector<RemarkInfo>>(d);
             // The remark id is escaped in the query, "r 1" becoming r%201. The nickname in the
             // result comes from the nested creator object.
             a.v1File.getFileRemarks(kShapeSession, "41", "all", "r 1", c);
             return c;
         },
         "GET", "/api/files/41/remarks?filter=all&id=r%201", "", Server::kDocument, Signature::kSession,
         false,
         R"({"remarks":[{"id":"r1","parentid":"0","userid":"7","creator":{"nickname":"Ann","pic":"","userid":"7",)"
         R"("utype":"user"},"cardid":"41","content":"ok","ctime":1,"istop":"0","actions":[]}]})",
         "r1 by Ann: ok;"},
        {"moveTmpRoamingFiles",
         [](DoviApis& a, Delivery& d) {
             auto c = record<std::vector<FailInfo>>(d);
             // The path names no group, so the target in the body is all the service gets besides
             // the joined ids.
             a.v1File.moveTmpRoamingFiles(kShapeSession, {"44", "45"}, "7", c);
             return c;
         },
         "PUT", "/api/tmpgroups/roamingfiles/move", R"({"fileids":"44,45","targetid":"7"})",
         Server::kDocument, Signature::kSession, false, kFailList, "12:locked:in use;"},
        {"getFilePath",
         [](DoviApis& a, Delivery& d) {
             auto c = record<FilePath>(d);
             // The names in the array are joined in order, from the folder down to the file, with
             // one backslash between them; the doubled one is C++ escaping. The ids in the array
             // are not used in the result.
             a.v1File.getFilePath(kShapeSession, "41", c);
             return c;
         },
         "GET", "/api/files/41/path", "", Server::kDocument, Signature::kSession, false,
         R"({"path":[{"fname":"Docs","fileid":"1"},{"fname":"plan.docx","fileid":"41"}]})",
         "Docs\\plan.docx"},
        {"getPreviewUrl",
         [](DoviApis& a, Delivery& d) {
             auto c = record<std::string>(d);
             // The sid is a second, optional parameter; the next row passes it empty and expects
             // it to be gone.
             a.v1File.getPreviewUrl(kShapeSession, "41", "sid-1", c);
             return c;
         },
         "GET", "/api/files/preview?fileid=41&sid=sid-1", "", Server::kDocument, Signature::kSession, false,
         R"({"previewurl":"https://preview.example.test/41"})", "https://preview.example.test/41"},
        {"getPreviewUrl fails on an empty address",
         [](DoviApis& a, Delivery& d) {
             auto c = record<std::string>(d);
             // The member is present but empty, and that must fail just as a missing address does
             // in getUploadUrl. Otherwise the caller would get an empty text as a success.
             a.v1File.getPreviewUrl(kShapeSession, "41", "", c);
             return c;
         },
         "GET", "/api/files/preview?fileid=41", "", Server::kDocument, Signature::kSession, false,
         R"({"previewurl":""})", R"(failed 200  {"previewurl":""})"},
        {"checkFileExistence",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The group is the fixed path segment private, so the caller gives only the parent
             // and the name. The dot in the name is escaped as %2e.
             a.v1File.checkFileExistence(kShapeSession, "0", "a.docx", c);
             return c;
         },
         "GET", "/api/groups/private/files/file_existence?parentid=0&name=a%2edocx", "", Server::kDocument,
         Signature::kSession, false, R"({"result":"ok"})", "done"},
        {"deleteTips sends the id as a number",
         [](DoviApis& a, Delivery& d) {
             auto c = record<TipsDelete>(d);
             // The text is converted to a number before it goes into the path, so the leading
             // zeros of "0042" disappear. The result is the affected_rows count from the answer.
             a.v1File.deleteTips(kShapeSession, "0042", c);
             return c;
         },
         "DELETE", "/api/tips/files/42", "", Server::kDocument, Signature::kSession, false,
         R"({"affected_rows":3})", "3"},
    };
    return rows;
}

// The two tables are checked by separate tests, so a failure already tells whether a transfer
// operation or another one is concerned.
TEST_F(DoviShapeTest, V1FileTransferMethods) {
    checkRows(transferRows());
}

TEST_F(DoviShapeTest, V1FileMethods) {
    checkRows(fileRows());
}

}  // namespace
}  // namespace pellora::test
