/*
 * Declares the client for shared links: listing and reading them, creating, changing and deleting
 * them, and managing their members. Requests return nothing directly; the outcome goes to the
 * callback. That callback arrives as a weak_ptr, which by itself does not keep the object alive,
 * so a caller has to hold its own shared_ptr until the answer comes.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviV3LinksApi.h"

namespace pellora {

// The shared-link client. It keeps no state between calls; any thread may call it.
class DoviV3LinksApi : public DoviBaseApi, public IDoviV3LinksApi {
public:
    DoviV3LinksApi();
    ~DoviV3LinksApi() override;

    void getLinks(const Session& session, int offset, int count, const std::string& filter,
                  std::weak_ptr<INimbCallback<std::vector<Link>>> callback) override;
    void getLink(const Session& session, const std::string& linkId, bool withMembers,
                 std::weak_ptr<INimbCallback<Link>> callback) override;
    void getLinkWithChkcode(const Session& session, const std::string& linkId, bool withMembers,
                            const char* chkcode, std::weak_ptr<INimbCallback<Link>> callback) override;
    void createLink(const Session& session, const std::string& fileId, bool reset, bool withMembers,
                    std::weak_ptr<INimbCallback<Link>> callback) override;
    // A pointer can be null where a reference cannot, so the signature can tell an absent period
    // from a period of 0. The data pointed to must outlive at least the call itself.
    void updateLink(const Session& session, const std::string& linkId, const char* range,
                    const char* permission, const long long* period,
                    const std::vector<std::string>* unregisters,
                    std::weak_ptr<INimbCallback<Link>> callback) override;
    void updateChkcode(const Session& session, const std::string& linkId, const char* chkcode,
                       std::weak_ptr<INimbCallback<ChkCodeInfo>> callback) override;
    void deleteLink(const Session& session, const std::string& linkId,
                    std::weak_ptr<INimbCallbackVoid> callback) override;
    // A separate virtual function: a call through a const object or reference binds here, one
    // through a non-const object binds to the overload above. The two have to be kept in step.
    void deleteLink(const Session& session, const std::string& linkId,
                    std::weak_ptr<INimbCallbackVoid> callback) const override;
    void addLinkMembers(const Session& session, const std::string& linkId,
                        const std::vector<long long>& userIds, const char* chkcode, const char* permission,
                        std::weak_ptr<INimbCallback<std::vector<Member>>> callback) override;
    void setLinkMemberPermission(const Session& session, const std::string& linkId,
                                 const std::string& memberId, const std::string& permission,
                                 std::weak_ptr<INimbCallbackVoid> callback) override;
    void removeLinkMember(const Session& session, const std::string& linkId, const std::string& memberId,
                          std::weak_ptr<INimbCallbackVoid> callback) override;
    // Takes no session, unlike the other requests here: the share id alone names the link.
    void getPublicInfo(const std::string& shareId, std::weak_ptr<INimbCallback<Link>> callback) override;
    void getCreateInfo(const Session& session, std::weak_ptr<INimbCallback<CreateInfo>> callback) override;
};

}  // namespace pellora
