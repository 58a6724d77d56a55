// The recycle-bin client as the document service receives it: the paths exactly as the service
// spells them.
#include "api/dovi/peer/DoviShapes.h"

namespace pellora::test {
namespace {

// Offset and count are optional and passed by address. A pointer to 0 is a given value and is
// sent, as the getGroupRecycles row shows.
const long long kZero = 0;
const long long kTwenty = 20;

const std::vector<DoviShape>& rows() {
    static const std::vector<DoviShape> rows = {
        {"getRecycles",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<RecoveryInfo>>(d);
             // Two null pointers must leave the address without a query, not even a "?". The raw
             // strings in the answer join into one JSON text, in which fileinfo is an array and
             // fileid a number.
             a.recycle.getRecycles(kShapeSession, nullptr, nullptr, c);
             return c;
         },
         "GET", "/api/v3/recycles", "", Server::kDocument, Signature::kSession, false,
         R"({"fileinfo":[{"fsha":"ab","ctime":1,"fsize":512,"fver":3,"ftype":"file","fname":"old.docx",)"
         R"("mtime":2,)"
         R"("fileid":46}]})",
         "46:old.docx;"},
        {"clearRecycles",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // Uses the same address as getRecycles; the DELETE method alone makes the difference.
             a.recycle.clearRecycles(kShapeSession, c);
             return c;
         },
         "DELETE", "/api/v3/recycles", "", Server::kDocument, Signature::kSession, false, "", "done"},
        {"recoverFiles",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The ids come in as texts and leave as JSON numbers: {"46", "47"} becomes [46,47].
             a.recycle.recoverFiles(kShapeSession, {"46", "47"}, c);
             return c;
         },
         "POST", "/api/v3/recycles/batch/recover", R"({"fileids":[46,47]})", Server::kDocument,
         Signature::kSession, false, "", "done"},
        {"destroyFiles",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The last path segment is destory, letter for letter. This row pins it, so changing
             // the spelling in the client breaks the test.
             a.recycle.destroyFiles(kShapeSession, {"46"}, c);
             return c;
         },
         "POST", "/api/v3/recycles/batch/destory", R"({"fileids":[46]})", Server::kDocument,
         Signature::kSession, false, "", "done"},
        {"deleteRecycledFile",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // This path lies under /api/files, without the v3 segment that the batch operations
             // have.
             a.recycle.deleteRecycledFile(kShapeSession, "46", c);
             return c;
         },
         "DELETE", "/api/files/46/recycle", "", Server::kDocument, Signature::kSession, false, "", "done"},
        {"getRecycledFile",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<FileInfo>(d);
             // Here fileinfo is a single object and fileid a text, whereas getRecycles gets an
             // array with a numeric fileid. Both have to end up as "46:old.docx", the list with a
             // ";" after it.
             a.recycle.getRecycledFile(kShapeSession, "46", c);
             return c;
         },
         "GET", "/api/files/46/recycle", "", Server::kDocument, Signature::kSession, false,
         R"({"result":"ok","fileinfo":{"fsha":"ab","ctime":1,"parent":"0","fsize":512,"fver":3,"userid":"7",)"
         R"("ftype":"file","fname":"old.docx","mtime":2,"groupid":"5","fileid":"46"}})",
         "46:old.docx"},
        {"getGroupRecycles",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<RecoveryInfo>>(d);
             // The answer is a bare array, without the fileinfo member that wraps the list in
             // getRecycles, so the two operations need to read different layouts. Both given
             // numbers are sent, the 0 included.
             a.recycle.getGroupRecycles(kShapeSession, "5", &kZero, &kTwenty, c);
             return c;
         },
         "GET", "/api/v3/groups/5/recycles?offset=0&count=20", "", Server::kDocument, Signature::kSession,
         false,
         R"([{"fsha":"ab","ctime":1,"fsize":512,"fver":3,"ftype":"file","fname":"old.docx","mtime":2,)"
         R"("fileid":47}])",
         "47:old.docx;"},
        {"clearGroupRecycle",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The last path segment is the singular recycle, while listing the same group's
             // entries uses recycles.
             a.recycle.clearGroupRecycle(kShapeSession, "5", c);
             return c;
         },
         "DELETE", "/api/v3/groups/5/recycle", "", Server::kDocument, Signature::kSession, false, "", "done"},
    };
    return rows;
}

TEST_F(DoviShapeTest, RecycleMethods) {
    checkRows(rows());
}

}  // namespace
}  // namespace pellora::test
