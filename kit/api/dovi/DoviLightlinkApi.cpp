/*
 * Builds the requests for links: reading, listing, creating, joining, deleting and changing the
 * access code. The non-const methods do the work, in a builder chain that starts at call() and
 * ends in a submit; the const overloads pass their arguments to the non-const twin through self().
 * createLink and updateLinkChkcode share emptyChkcodeIf, because an absent chkcode and an empty
 * one ask the service for different things.
 */
#include "api/dovi/DoviLightlinkApi.h"

#include "model/DocumentV1GroupTags.h"

namespace pellora {

// These three belong to the interface, not to the client below. Its declared copy constructor
// suppresses the implicit default one, so both are spelled out. As they are defined in this source
// file, any other class that derives from the interface needs it linked in too.
IDoviLightlinkApi::IDoviLightlinkApi() = default;
IDoviLightlinkApi::IDoviLightlinkApi(const IDoviLightlinkApi&) = default;
IDoviLightlinkApi::~IDoviLightlinkApi() = default;

namespace {

// The member that asks for a link without access code, or clears the code: an empty text.
const char* emptyChkcodeIf(bool wanted) {
    // Null leaves the member out and "" sends it empty, so the two must not be merged. A
    // std::string could not carry the difference, and building one from null is undefined
    // behaviour. The literal has static storage, so nobody frees it.
    return wanted ? "" : nullptr;
}

}  // namespace

DoviLightlinkApi::DoviLightlinkApi() = default;

DoviLightlinkApi::~DoviLightlinkApi() = default;

void DoviLightlinkApi::getLink(const Session& session, const std::string& id,
                               std::weak_ptr<INimbCallback<LightlinkInfo>> callback) {
    call(&session, kGet).path("/api/links").segment(id).submitRecord(std::move(callback));
}

// Works on a group path, not a link path. The user id is a query value here, whereas
// DoviGroupApi::getMember makes it a path segment, and no member record is handed back.
void DoviLightlinkApi::getLinkGroupMember(const Session& session, const std::string& groupId,
                                          const std::string& userId,
                                          std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kGet)
        .path("/api/groups")
        .segment(groupId)
        .path("/members")
        .query("userid", userId)
        .submitVoid(std::move(callback));
}

void DoviLightlinkApi::getLinks(const Session& session, const LightlinkQuery& query,
                                std::weak_ptr<INimbCallback<std::vector<LightlinkInfo>>> callback) {
    call(&session, kGet)
        .path("/api/links")
        .query("offset", query.offset)
        .query("count", query.count)
        .query("filter", query.filter)
        .query("orderby", query.orderby)
        .query("order", query.order)
        .submitRecords<LightlinkInfos>(std::move(callback));
}

// self() gives a non-const object, so overload resolution picks the non-const getLink. A direct
// call to getLink here would choose this same overload and recurse without end; this holds for the
// other const overloads too.
void DoviLightlinkApi::getLink(const Session& session, const std::string& id,
                               std::weak_ptr<INimbCallback<LightlinkInfo>> callback) const {
    self().getLink(session, id, std::move(callback));
}

// The flag is negated because the helper asks for the opposite wish. withChkcode true gives
// emptyChkcodeIf(false), which is null, so no chkcode is sent and the service makes one; false
// gives "" and a link without code.
void DoviLightlinkApi::createLink(const Session& session, const std::string& id, bool withChkcode,
                                  std::weak_ptr<INimbCallback<LightlinkInfo>> callback) {
    // The service makes an access code unless told to leave it empty.
    call(&session, kPost)
        .path("/api/links")
        .segment(id)
        .json("chkcode", emptyChkcodeIf(!withChkcode))
        .submitRecord(std::move(callback));
}

// Posts to the members path below the link, with the code in the body, and yields the link's
// record.
void DoviLightlinkApi::joinLink(const Session& session, const std::string& id, const std::string& chkcode,
                                std::weak_ptr<INimbCallback<LightlinkInfo>> callback) {
    call(&session, kPost)
        .path("/api/links")
        .segment(id)
        .path("/members")
        .json("chkcode", chkcode)
        .submitRecord(std::move(callback));
}

void DoviLightlinkApi::joinLink(const Session& session, const std::string& id, const std::string& chkcode,
                                std::weak_ptr<INimbCallback<LightlinkInfo>> callback) const {
    self().joinLink(session, id, chkcode, std::move(callback));
}

// Uses the path of getLink, /api/links/7 for id "7", with the code added as a query value. It ends
// in submitVoid, so the link's record is not handed on.
void DoviLightlinkApi::getLinkWithChkcode(const Session& session, const std::string& id,
                                          const std::string& chkcode,
                                          std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kGet)
        .path("/api/links")
        .segment(id)
        .query("chkcode", chkcode)
        .submitVoid(std::move(callback));
}

void DoviLightlinkApi::getLinkDownloadInfo(const Session& session, const std::string& id,
                                           std::weak_ptr<INimbCallback<RVDownloadInfo>> callback) {
    call(&session, kGet).path("/api/links").segment(id).path("/download").submitRecord(std::move(callback));
}

void DoviLightlinkApi::getLinkDownloadInfo(const Session& session, const std::string& id,
                                           std::weak_ptr<INimbCallback<RVDownloadInfo>> callback) const {
    self().getLinkDownloadInfo(session, id, std::move(callback));
}

void DoviLightlinkApi::deleteLink(const Session& session, const std::string& id,
                                  std::weak_ptr<INimbCallbackVoid> callback) {
    call(&session, kDelete).path("/api/links").segment(id).submitVoid(std::move(callback));
}

void DoviLightlinkApi::deleteLink(const Session& session, const std::string& id,
                                  std::weak_ptr<INimbCallbackVoid> callback) const {
    self().deleteLink(session, id, std::move(callback));
}

// The flag goes to the helper without negation, unlike in createLink: true gives "" and clears the
// code, false gives null and asks for a new one.
void DoviLightlinkApi::updateLinkChkcode(const Session& session, const std::string& id, bool clearChkcode,
                                         std::weak_ptr<INimbCallback<std::string>> callback) {
    // Without a member the service makes a new code; an empty one clears it.
    call(&session, kPut)
        .path("/api/links")
        .segment(id)
        .path("/chkcode")
        .json("chkcode", emptyChkcodeIf(clearChkcode))
        .submitText(std::move(callback), "chkcode");
}

void DoviLightlinkApi::updateLinkChkcode(const Session& session, const std::string& id, bool clearChkcode,
                                         std::weak_ptr<INimbCallback<std::string>> callback) const {
    self().updateLinkChkcode(session, id, clearChkcode, std::move(callback));
}

}  // namespace pellora
