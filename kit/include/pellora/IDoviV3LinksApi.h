#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/Link.h"
#include "pellora/Session.h"

namespace pellora {

// Shared links: a link makes one file reachable for others, with a range, a permission, a validity
// period, an optional access code and member users. Every method returns at once; the answer
// reaches the callback on a kit worker thread. Empty std::string values and null pointers leave
// their member or query value out; a non-null empty text is sent. An empty id in the path of a
// change throws NimbException before anything is sent.
class PELLORA_EXPORT IDoviV3LinksApi {
public:
    IDoviV3LinksApi();
    IDoviV3LinksApi(const IDoviV3LinksApi& other);
    IDoviV3LinksApi& operator=(const IDoviV3LinksApi& other) = default;
    virtual ~IDoviV3LinksApi();

    virtual void getLinks(const Session& session, int offset, int count, const std::string& filter,
                          std::weak_ptr<INimbCallback<std::vector<Link>>> callback) = 0;
    virtual void getLink(const Session& session, const std::string& linkId, bool withMembers,
                         std::weak_ptr<INimbCallback<Link>> callback) = 0;
    virtual void getLinkWithChkcode(const Session& session, const std::string& linkId, bool withMembers,
                                    const char* chkcode, std::weak_ptr<INimbCallback<Link>> callback) = 0;
    virtual void createLink(const Session& session, const std::string& fileId, bool reset, bool withMembers,
                            std::weak_ptr<INimbCallback<Link>> callback) = 0;
    virtual void updateLink(const Session& session, const std::string& linkId, const char* range,
                            const char* permission, const long long* period,
                            const std::vector<std::string>* unregisters,
                            std::weak_ptr<INimbCallback<Link>> callback) = 0;
    virtual void updateChkcode(const Session& session, const std::string& linkId, const char* chkcode,
                               std::weak_ptr<INimbCallback<ChkCodeInfo>> callback) = 0;
    // Two declarations of one operation, both sending the same request. A plain call picks this
    // one; the const one below is picked through a const pointer or reference to the interface.
    virtual void deleteLink(const Session& session, const std::string& linkId,
                            std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void deleteLink(const Session& session, const std::string& linkId,
                            std::weak_ptr<INimbCallbackVoid> callback) const = 0;
    virtual void addLinkMembers(const Session& session, const std::string& linkId,
                                const std::vector<long long>& userIds, const char* chkcode,
                                const char* permission,
                                std::weak_ptr<INimbCallback<std::vector<Member>>> callback) = 0;
    virtual void setLinkMemberPermission(const Session& session, const std::string& linkId,
                                         const std::string& memberId, const std::string& permission,
                                         std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void removeLinkMember(const Session& session, const std::string& linkId,
                                  const std::string& memberId, std::weak_ptr<INimbCallbackVoid> callback) = 0;
    // What a link shows to anybody who has its share id: no session, no signature.
    virtual void getPublicInfo(const std::string& shareId, std::weak_ptr<INimbCallback<Link>> callback) = 0;
    // How many links the user has created and may create.
    virtual void getCreateInfo(const Session& session, std::weak_ptr<INimbCallback<CreateInfo>> callback) = 0;
};

}  // namespace pellora
