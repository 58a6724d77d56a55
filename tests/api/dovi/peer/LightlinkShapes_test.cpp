// The light-link client as the document service receives it. Each operation declared twice has one
// row per declaration, and both send the same request.
#include "api/dovi/peer/DoviShapes.h"

namespace pellora::test {
namespace {

// The query takes its offset and count by address, so both numbers need named objects. These live
// as long as the program, which keeps the pointers valid after everyField() has returned.
const long long kZero = 0;
const long long kTwenty = 20;

// The count arrives as the text "3" under clicked, and the expected lines show it as clicks=3. The
// file name does not appear in those lines.
const char kLink[] = R"({"sid":"l-1","fileid":"45","fname":"shared.docx","chkcode":"k3y9","clicked":"3"})";
// An answer with no clicked member and an empty code. The createLink row expects "link l-2@45
// chkcode= clicks=0" from it, so a missing count has to read as 0 and must not fail the parse.
const char kOpenLink[] = R"({"sid":"l-2","fileid":"45","chkcode":""})";
// Built at start-up from kLink, so the list row and the single-link rows expect the same record.
// The table takes this string's c_str() when rows() is first called, from the test body. By then
// the string exists, and it is destroyed after the table.
const std::string kLinks = std::string(R"({"lightlinks":[)") + kLink + "]}";
const char kDownload[] = R"({"result":"ok","fileinfo":{"url":"https://store.example.test/l-1","sha1":"ab"}})";

// Fills the five fields that the getLinks row looks for in its address. The offset is a pointer to
// 0 and not a null pointer, which is why offset=0 has to appear there.
LightlinkQuery everyField() {
    LightlinkQuery query;
    query.offset = &kZero;
    query.count = &kTwenty;
    query.filter = "mine";
    query.orderby = "mtime";
    query.order = "desc";
    return query;
}

const std::vector<DoviShape>& rows() {
    // A row reads in this order: name, the call to make, HTTP method, address, request body,
    // server, signature, a flag, the canned answer and the text the callback must have written.
    // The callback is created in the lambda and also returned from it. The table is built once, at
    // the first call.
    static const std::vector<DoviShape> rows = {
        {"getLink",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<LightlinkInfo>(d);
             a.lightlinks.getLink(kShapeSession, "l-1", c);
             return c;
         },
         "GET", "/api/links/l-1", "", Server::kDocument, Signature::kSession, false, kLink,
         "link l-1@45 chkcode=k3y9 clicks=3"},
        {"getLinkGroupMember",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The two ids go to different places: 5 into the path and 31 into the query as
             // userid. The callback carries no record, so the members array in the answer leaves
             // no trace beyond "done".
             a.lightlinks.getLinkGroupMember(kShapeSession, "5", "31", c);
             return c;
         },
         "GET", "/api/groups/5/members?userid=31", "", Server::kDocument, Signature::kSession, false,
         R"({"members":[]})", "done"},
        {"getLinks",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<LightlinkInfo>>(d);
             // The parameters must come in the order offset, count, filter, orderby, order, since
             // the address is written as one text. A list puts ";" after its record, which the
             // single-link rows do not have.
             a.lightlinks.getLinks(kShapeSession, everyField(), c);
             return c;
         },
         "GET", "/api/links?offset=0&count=20&filter=mine&orderby=mtime&order=desc", "", Server::kDocument,
         Signature::kSession, false, kLinks.c_str(), "link l-1@45 chkcode=k3y9 clicks=3;"},
        {"getLink through a const interface",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<LightlinkInfo>(d);
             // Only const member functions can be called through a const reference, so this picks
             // the const declaration. The expected request and result are the same as in the
             // getLink row.
             const IDoviLightlinkApi& links = a.lightlinks;
             links.getLink(kShapeSession, "l-1", c);
             return c;
         },
         "GET", "/api/links/l-1", "", Server::kDocument, Signature::kSession, false, kLink,
         "link l-1@45 chkcode=k3y9 clicks=3"},
        {"createLink without an access code",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<LightlinkInfo>(d);
             // Passing false still sends a body: chkcode is present with an empty text and is not
             // left out. The file id 45 goes into the path.
             a.lightlinks.createLink(kShapeSession, "45", false, c);
             return c;
         },
         "POST", "/api/links/45", R"({"chkcode":""})", Server::kDocument, Signature::kSession, false,
         kOpenLink, "link l-2@45 chkcode= clicks=0"},
        {"joinLink",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<LightlinkInfo>(d);
             // The code travels in the JSON body here, whereas getLinkWithChkcode puts it into the
             // query.
             a.lightlinks.joinLink(kShapeSession, "l-1", "k3y9", c);
             return c;
         },
         "POST", "/api/links/l-1/members", R"({"chkcode":"k3y9"})", Server::kDocument, Signature::kSession,
         false, kLink, "link l-1@45 chkcode=k3y9 clicks=3"},
        {"joinLink through a const interface",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<LightlinkInfo>(d);
             const IDoviLightlinkApi& links = a.lightlinks;
             links.joinLink(kShapeSession, "l-1", "k3y9", c);
             return c;
         },
         "POST", "/api/links/l-1/members", R"({"chkcode":"k3y9"})", Server::kDocument, Signature::kSession,
         false, kLink, "link l-1@45 chkcode=k3y9 clicks=3"},
        {"getLinkWithChkcode",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The space in the code must be escaped in the query: "k3 y9" becomes k3%20y9. The
             // answer holds a full link, yet the void callback reports just "done".
             a.lightlinks.getLinkWithChkcode(kShapeSession, "l-1", "k3 y9", c);
             return c;
         },
         "GET", "/api/links/l-1?chkcode=k3%20y9", "", Server::kDocument, Signature::kSession, false, kLink,
         "done"},
        {"getLinkDownloadInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<RVDownloadInfo>(d);
             // The url and the sha1 are read from the nested fileinfo object, not from the top
             // level of the answer.
             a.lightlinks.getLinkDownloadInfo(kShapeSession, "l-1", c);
             return c;
         },
         "GET", "/api/links/l-1/download", "", Server::kDocument, Signature::kSession, false, kDownload,
         "url=https://store.example.test/l-1 sha1=ab"},
        {"getLinkDownloadInfo through a const interface",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<RVDownloadInfo>(d);
             const IDoviLightlinkApi& links = a.lightlinks;
             links.getLinkDownloadInfo(kShapeSession, "l-1", c);
             return c;
         },
         "GET", "/api/links/l-1/download", "", Server::kDocument, Signature::kSession, false, kDownload,
         "url=https://store.example.test/l-1 sha1=ab"},
        {"deleteLink",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The answer has no body at all, and the call must still end in "done" and not in a
             // parse failure.
             a.lightlinks.deleteLink(kShapeSession, "l-1", c);
             return c;
         },
         "DELETE", "/api/links/l-1", "", Server::kDocument, Signature::kSession, false, "", "done"},
        {"deleteLink through a const interface",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             const IDoviLightlinkApi& links = a.lightlinks;
             links.deleteLink(kShapeSession, "l-1", c);
             return c;
         },
         "DELETE", "/api/links/l-1", "", Server::kDocument, Signature::kSession, false, "", "done"},
        {"updateLinkChkcode for a new code",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::string>(d);
             // The request has an empty body, so the new code comes from the service: the callback
             // gets the answer's chkcode, n3w2, as a plain string.
             a.lightlinks.updateLinkChkcode(kShapeSession, "l-1", false, c);
             return c;
         },
         "PUT", "/api/links/l-1/chkcode", "", Server::kDocument, Signature::kSession, false,
         R"({"chkcode":"n3w2"})", "n3w2"},
        {"updateLinkChkcode through a const interface",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::string>(d);
             const IDoviLightlinkApi& links = a.lightlinks;
             links.updateLinkChkcode(kShapeSession, "l-1", false, c);
             return c;
         },
         "PUT", "/api/links/l-1/chkcode", "", Server::kDocument, Signature::kSession, false,
         R"({"chkcode":"n3w2"})", "n3w2"},
    };
    return rows;
}

TEST_F(DoviShapeTest, LightlinkMethods) {
    checkRows(rows());
}

}  // namespace
}  // namespace pellora::test
