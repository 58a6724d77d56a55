/*
 * Declares the link operations of IDoviLightlinkApi, implemented with the request builder
 * inherited from DoviBaseApi. Five operations come as a const and a non-const overload with the
 * same parameters, and the constness of the object decides which one runs. Both of a pair lead to
 * the same request. The other four are non-const and cannot be called through a const reference.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviLightlinkApi.h"

namespace pellora {

// The light-link client. It keeps no state between calls; any thread may call it.
class DoviLightlinkApi : public DoviBaseApi, public IDoviLightlinkApi {
public:
    DoviLightlinkApi();
    ~DoviLightlinkApi() override;

    void getLink(const Session& session, const std::string& id,
                 std::weak_ptr<INimbCallback<LightlinkInfo>> callback) override;
    void getLinkGroupMember(const Session& session, const std::string& groupId, const std::string& userId,
                            std::weak_ptr<INimbCallbackVoid> callback) override;
    void getLinks(const Session& session, const LightlinkQuery& query,
                  std::weak_ptr<INimbCallback<std::vector<LightlinkInfo>>> callback) override;
    // A const overload should go through self() and build no request of its own, so that the pair
    // cannot drift apart. This relies on the non-const twin changing no field, since writing to an
    // object created const is undefined behaviour.
    void getLink(const Session& session, const std::string& id,
                 std::weak_ptr<INimbCallback<LightlinkInfo>> callback) const override;
    // The flag has the opposite sense of clearChkcode in updateLinkChkcode: true here asks for a
    // code, true there removes it.
    void createLink(const Session& session, const std::string& id, bool withChkcode,
                    std::weak_ptr<INimbCallback<LightlinkInfo>> callback) override;
    void joinLink(const Session& session, const std::string& id, const std::string& chkcode,
                  std::weak_ptr<INimbCallback<LightlinkInfo>> callback) override;
    void joinLink(const Session& session, const std::string& id, const std::string& chkcode,
                  std::weak_ptr<INimbCallback<LightlinkInfo>> callback) const override;
    // Hands back no link data; a caller that needs the record uses getLink.
    void getLinkWithChkcode(const Session& session, const std::string& id, const std::string& chkcode,
                            std::weak_ptr<INimbCallbackVoid> callback) override;
    void getLinkDownloadInfo(const Session& session, const std::string& id,
                             std::weak_ptr<INimbCallback<RVDownloadInfo>> callback) override;
    void getLinkDownloadInfo(const Session& session, const std::string& id,
                             std::weak_ptr<INimbCallback<RVDownloadInfo>> callback) const override;
    void deleteLink(const Session& session, const std::string& id,
                    std::weak_ptr<INimbCallbackVoid> callback) override;
    void deleteLink(const Session& session, const std::string& id,
                    std::weak_ptr<INimbCallbackVoid> callback) const override;
    // The callback's string is read from the answer's chkcode, so a newly made code needs no
    // further getLink.
    void updateLinkChkcode(const Session& session, const std::string& id, bool clearChkcode,
                           std::weak_ptr<INimbCallback<std::string>> callback) override;
    void updateLinkChkcode(const Session& session, const std::string& id, bool clearChkcode,
                           std::weak_ptr<INimbCallback<std::string>> callback) const override;

private:
    // The const declarations only tell the pairs apart; the object holds no state of its own.
    DoviLightlinkApi& self() const { return const_cast<DoviLightlinkApi&>(*this); }
};

}  // namespace pellora
