// The V3 links client as the document service receives it.
#include "api/dovi/peer/DoviShapes.h"

namespace pellora::test {
namespace {

// Passed by address to updateLink, which has to send it as "period":86400.
const long long kDay = 86400;
// An empty list passed by address. It differs from a null pointer: the updateLink row expects
// "unregisters":[] in the body.
const std::vector<std::string> kNoUnregistered;

const std::vector<DoviShape>& rows() {
    // The flag after the signature is false in all these rows, and the request bodies list their
    // members alphabetically. A body is compared as the text written here, so keep that order when
    // adding a member.
    static const std::vector<DoviShape> rows = {
        {"getLinks",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<Link>>(d);
             // The offset of 0 is sent, while the empty text before the callback adds nothing to
             // the query. In the answer the id stands beside the link object and the sid inside
             // it; the result joins them as sid-a1@45.
             a.links.getLinks(kShapeSession, 0, 20, "", c);
             return c;
         },
         "GET", "/api/v3/links?offset=0&count=20", "", Server::kDocument, Signature::kSession, false,
         R"({"links":[{"id":45,"link":{"sid":"sid-a1"}},{"id":46,"link":{"sid":"sid-b2"}}]})",
         "sid-a1@45 members=0;sid-b2@46 members=0;"},
        {"getLink",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<Link>(d);
             // The true argument becomes include=members. The link_members array then has one
             // entry, which gives members=1; an answer without that array gives members=0, as the
             // getLinks row shows.
             a.links.getLink(kShapeSession, "sid-a1", true, c);
             return c;
         },
         "GET", "/api/v3/links/sid-a1?include=members", "", Server::kDocument, Signature::kSession, false,
         R"({"id":45,"link":{"sid":"sid-a1"},"link_members":[{"id":"31"}]})", "sid-a1@45 members=1"},
        {"getLinkWithChkcode",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<Link>(d);
             // With false there is no include parameter, so chkcode comes first in the query. Its
             // space is escaped: "k 3" becomes k%203.
             a.links.getLinkWithChkcode(kShapeSession, "sid-a1", false, "k 3", c);
             return c;
         },
         "GET", "/api/v3/links/sid-a1?chkcode=k%203", "", Server::kDocument, Signature::kSession, false,
         kLinkJson, "sid-a1@45 members=0"},
        {"createLink",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<Link>(d);
             // The file id goes into the body and not into the path. The request asks for members,
             // but the count comes from the answer, so members=0 is right here.
             a.links.createLink(kShapeSession, "45", false, true, c);
             return c;
         },
         "POST", "/api/v3/links", R"({"fileid":"45","include":"members","reset":false})", Server::kDocument,
         Signature::kSession, false, kLinkJson, "sid-a1@45 members=0"},
        {"updateLink",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<Link>(d);
             // The two optional values are given by address. The empty list must reach the service
             // as [], so the client has to tell an empty list from an absent one.
             a.links.updateLink(kShapeSession, "sid-a1", "anyone", "read", &kDay, &kNoUnregistered, c);
             return c;
         },
         "PUT", "/api/v3/links/sid-a1",
         R"({"period":86400,"permission":"read","range":"anyone","unregisters":[]})", Server::kDocument,
         Signature::kSession, false, kLinkJson, "sid-a1@45 members=0"},
        {"updateChkcode",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<ChkCodeInfo>(d);
             // An empty code is sent as "chkcode":"" and is not dropped. The id in the result is
             // read from the answer and is a text, unlike the numeric id of a link.
             a.links.updateChkcode(kShapeSession, "sid-a1", "", c);
             return c;
         },
         "PUT", "/api/v3/links/sid-a1/chkcode", R"({"chkcode":""})", Server::kDocument, Signature::kSession,
         false, R"({"id":"sid-a1","chkcode":""})", "id=sid-a1 chkcode="},
        {"deleteLink",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             a.links.deleteLink(kShapeSession, "sid-a1", c);
             return c;
         },
         "DELETE", "/api/v3/links/sid-a1", "", Server::kDocument, Signature::kSession, false, "", "done"},
        {"deleteLink through a const interface",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The const reference selects the const declaration, which must send the same DELETE
             // as the row above.
             const IDoviV3LinksApi& links = a.links;
             links.deleteLink(kShapeSession, "sid-a1", c);
             return c;
         },
         "DELETE", "/api/v3/links/sid-a1", "", Server::kDocument, Signature::kSession, false, "", "done"},
        {"addLinkMembers",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<std::vector<Member>>(d);
             // 9007199254740993 is 2^53 + 1, which a double cannot hold: it would round to
             // 9007199254740992. The row therefore fails if the ids pass through floating point on
             // their way into JSON. The null argument adds no member to the body. Two ids are sent
             // but one member is answered, and the result "31:read;" follows the answer.
             a.links.addLinkMembers(kShapeSession, "sid-a1", {31, 9007199254740993LL}, nullptr, "read", c);
             return c;
         },
         "POST", "/api/v3/links/sid-a1/members", R"({"permission":"read","userids":[31,9007199254740993]})",
         Server::kDocument, Signature::kSession, false, R"({"members":[{"id":"31","permission":"read"}]})",
         "31:read;"},
        {"setLinkMemberPermission",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             // The member id is sent twice, in the path and as memberid in the body, where it
             // stays a text.
             a.links.setLinkMemberPermission(kShapeSession, "sid-a1", "31", "write", c);
             return c;
         },
         "PUT", "/api/v3/links/sid-a1/members/31", R"({"memberid":"31","permission":"write"})",
         Server::kDocument, Signature::kSession, false, "", "done"},
        {"removeLinkMember",
         [](DoviApis& a, Delivery& d) {
             auto c = voidRecorder(d);
             a.links.removeLinkMember(kShapeSession, "sid-a1", "31", c);
             return c;
         },
         "DELETE", "/api/v3/links/sid-a1/members/31", "", Server::kDocument, Signature::kSession, false, "",
         "done"},
        {"getPublicInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<Link>(d);
             // This call takes no session, so the row expects Signature::kNone. The sid is sent in
             // the path and again as a query parameter, and its space must be escaped in both
             // places.
             a.links.getPublicInfo("sid a1", c);
             return c;
         },
         "GET", "/api/v3/links/sid%20a1/public_info?sid=sid%20a1", "", Server::kDocument, Signature::kNone,
         false, R"({"id":45,"link":{"sid":"sid a1"}})", "sid a1@45 members=0"},
        {"getCreateInfo",
         [](DoviApis& a, Delivery& d) {
             auto c = recorder<CreateInfo>(d);
             // The answer's result member is not part of the expected text; created and limit are.
             a.links.getCreateInfo(kShapeSession, c);
             return c;
         },
         "GET", "/api/v3/links/create_info", "", Server::kDocument, Signature::kSession, false,
         R"({"created":1,"limit":100,"result":"ok"})", "created=1 limit=100"},
    };
    return rows;
}

// Hands the table to the fixture's row check, so a new operation needs just a new row above.
TEST_F(DoviShapeTest, LinkMethods) {
    checkRows(rows());
}

}  // namespace
}  // namespace pellora::test
