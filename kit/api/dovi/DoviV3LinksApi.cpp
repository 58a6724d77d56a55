/*
 * Creates, reads, changes and deletes share links and manages their members. Methods build one
 * request each, apart from getLink and the const deleteLink, which forward to a sibling. Requests
 * carry the caller's session, except the public lookup, which passes a null one. Outcomes go to
 * weakly held callbacks that are moved along the chain, so a method must not touch its callback
 * after handing it on.
 */
#include "api/dovi/DoviV3LinksApi.h"

namespace pellora {

IDoviV3LinksApi::IDoviV3LinksApi() = default;
IDoviV3LinksApi::IDoviV3LinksApi(const IDoviV3LinksApi&) = default;
IDoviV3LinksApi::~IDoviV3LinksApi() = default;

namespace {

// Gives the include value shared by reading and creating a link: the literal "members", or null
// when members are not wanted.
const char* membersIf(bool withMembers) {
    return withMembers ? "members" : nullptr;
}

}  // namespace

DoviV3LinksApi::DoviV3LinksApi() = default;

DoviV3LinksApi::~DoviV3LinksApi() = default;

// Offset and count are plain integers here, so they always have a value; there is no way to leave
// them out by passing null.
void DoviV3LinksApi::getLinks(const Session& session, int offset, int count, const std::string& filter,
                              std::weak_ptr<INimbCallback<std::vector<Link>>> callback) {
    call(&session, kGet)
        .path("/api/v3/links")
        .query("offset", offset)
        .query("count", count)
        .query("filter", filter)
        .submitRecords<Link>(std::move(callback));
}

void DoviV3LinksApi::getLink(const Session& session, const std::string& linkId, bool withMembers,
                             std::weak_ptr<INimbCallback<Link>> callback) {
    // A null chkcode makes this the same request as the longer form, so the path and query are
    // kept in one place.
    getLinkWithChkcode(session, linkId, withMembers, nullptr, std::move(callback));
}

void DoviV3LinksApi::getLinkWithChkcode(const Session& session, const std::string& linkId, bool withMembers,
                                        const char* chkcode, std::weak_ptr<INimbCallback<Link>> callback) {
    call(&session, kGet)
        .path("/api/v3/links")
        .segment(linkId)
        .query("include", membersIf(withMembers))
        .query("chkcode", chkcode)
        .submitRecord(std::move(callback));
}

void DoviV3LinksApi::createLink(const Session& session, const std::string& fileId, bool reset,
                                bool withMembers, std::weak_ptr<INimbCallback<Link>> callback) {
    // The include value goes into the JSON body here, while getLinkWithChkcode puts it in the
    // query.
    call(&session, kPost)
        .path("/api/v3/links")
        .json("fileid", fileId)
        .json("reset", reset)
        .json("include", membersIf(withMembers))
        .submitRecord(std::move(callback));
}

// The four changeable settings are all pointers, so a caller can give some and pass null for the
// rest. For period, null differs from a pointer to 0.
void DoviV3LinksApi::updateLink(const Session& session, const std::string& linkId, const char* range,
                                const char* permission, const long long* period,
                                const std::vector<std::string>* unregisters,
                                std::weak_ptr<INimbCallback<Link>> callback) {
    call(&session, kPut)
        .path("/api/v3/links")
        .segment(linkId)
        .json("range", range)
        .json("permission", permission)
        .json("period", period)
        .jsonArray("unregisters", unregisters)
        .submitRecord(std::move(callback));
}

// The code has a path of its own below the link, /api/v3/links/{linkId}/chkcode, and is not among
// the fields of updateLink. The answer is a ChkCodeInfo, not a Link.
void DoviV3LinksApi::updateChkcode(const Session& session, const std::string& linkId, const char* chkcode,
                                   std::weak_ptr<INimbCallback<ChkCodeInfo>> callback) {
    call(&session, kPut)
        .path("/api/v3/links")
        .segment(linkId)
        .path("/chkcode")
        .json("chkcode", chkcode)
        .submitRecord(std::move(callback));
}

void DoviV3LinksApi::deleteLink(const Session& session, const std::string& linkId,
                                std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kDelete).path("/api/v3/links").segment(linkId).submitVoid(std::move(callback));
}

// Overload for callers that hold a const object; on a non-const one the overload above is chosen.
// The cast is needed to reach that other overload: without it the call would pick this method
// again and recurse without end.
void DoviV3LinksApi::deleteLink(const Session& session, const std::string& linkId,
                                std::weak_ptr<INimbCallbackVoid> callback) const {
    // The object holds no state of its own; the const declaration only tells the two apart.
    const_cast<DoviV3LinksApi*>(this)->deleteLink(session, linkId, std::move(callback));
}

// User ids are numbers here, unlike the string ids used for links and members elsewhere in this
// class, and they are sent with jsonArray. The chkcode and permission are neighbouring C strings,
// so their order matters and the compiler does not check it.
void DoviV3LinksApi::addLinkMembers(const Session& session, const std::string& linkId,
                                    const std::vector<long long>& userIds, const char* chkcode,
                                    const char* permission,
                                    std::weak_ptr<INimbCallback<std::vector<Member>>> callback) {
    call(&session, kPost)
        .path("/api/v3/links")
        .segment(linkId)
        .path("/members")
        .jsonArray("userids", userIds)
        .json("chkcode", chkcode)
        .json("permission", permission)
        .submitRecords<Member>(std::move(callback));
}

void DoviV3LinksApi::setLinkMemberPermission(const Session& session, const std::string& linkId,
                                             const std::string& memberId, const std::string& permission,
                                             std::weak_ptr<INimbCallbackVoid> callback) {
    // The member id is sent both in the path and as memberid in the body, so a change to one has
    // to be made to the other.
    call(&session, kPut)
        .path("/api/v3/links")
        .segment(linkId)
        .path("/members")
        .segment(memberId)
        .json("memberid", memberId)
        .json("permission", permission)
        .submitVoid(std::move(callback));
}

// Needs no body: the link and the member in the path, together with the DELETE verb, say
// everything.
void DoviV3LinksApi::removeLinkMember(const Session& session, const std::string& linkId,
                                      const std::string& memberId,
                                      std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kDelete)
        .path("/api/v3/links")
        .segment(linkId)
        .path("/members")
        .segment(memberId)
        .submitVoid(std::move(callback));
}

// The share id is used twice, as the path part and as the sid query value. With share id abc the
// request is /api/v3/links/abc/public_info with sid=abc.
void DoviV3LinksApi::getPublicInfo(const std::string& shareId, std::weak_ptr<INimbCallback<Link>> callback) {
    // Anybody with the share id may read this: no session, so no signature.
    call(nullptr, kGet)
        .path("/api/v3/links")
        .segment(shareId)
        .path("/public_info")
        .query("sid", shareId)
        .submitRecord(std::move(callback));
}

void DoviV3LinksApi::getCreateInfo(const Session& session,
                                   std::weak_ptr<INimbCallback<CreateInfo>> callback) {
    // The fixed word create_info stands where the other paths have a link id, since no link exists
    // yet.
    call(&session, kGet).path("/api/v3/links/create_info").submitRecord(std::move(callback));
}

}  // namespace pellora
