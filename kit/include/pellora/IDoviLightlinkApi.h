#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/LightlinkInfo.h"
#include "pellora/LightlinkQuery.h"
#include "pellora/RVDownloadInfo.h"
#include "pellora/Session.h"

namespace pellora {

// Light links: shared links of single files, each with an optional access code. Every method
// returns at once; the answer reaches the callback on a kit worker thread. Empty texts leave their
// query value or member out; an empty id in the path of a change throws NimbException before
// anything is sent.
//
// Some operations are declared twice with one behaviour, both sending the same request: a plain call
// picks the first declaration, a call through a const pointer or reference the const one.
class PELLORA_EXPORT IDoviLightlinkApi {
public:
    IDoviLightlinkApi();
    IDoviLightlinkApi(const IDoviLightlinkApi& other);
    IDoviLightlinkApi& operator=(const IDoviLightlinkApi& other) = default;
    virtual ~IDoviLightlinkApi();

    virtual void getLink(const Session& session, const std::string& id,
                         std::weak_ptr<INimbCallback<LightlinkInfo>> callback) = 0;
    // Succeeds when the user is a member of the group.
    virtual void getLinkGroupMember(const Session& session, const std::string& groupId,
                                    const std::string& userId, std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void getLinks(const Session& session, const LightlinkQuery& query,
                          std::weak_ptr<INimbCallback<std::vector<LightlinkInfo>>> callback) = 0;
    virtual void getLink(const Session& session, const std::string& id,
                         std::weak_ptr<INimbCallback<LightlinkInfo>> callback) const = 0;
    // Without withChkcode the link is made without an access code.
    virtual void createLink(const Session& session, const std::string& id, bool withChkcode,
                            std::weak_ptr<INimbCallback<LightlinkInfo>> callback) = 0;
    virtual void joinLink(const Session& session, const std::string& id, const std::string& chkcode,
                          std::weak_ptr<INimbCallback<LightlinkInfo>> callback) = 0;
    virtual void joinLink(const Session& session, const std::string& id, const std::string& chkcode,
                          std::weak_ptr<INimbCallback<LightlinkInfo>> callback) const = 0;
    // Succeeds when the access code opens the link.
    virtual void getLinkWithChkcode(const Session& session, const std::string& id, const std::string& chkcode,
                                    std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void getLinkDownloadInfo(const Session& session, const std::string& id,
                                     std::weak_ptr<INimbCallback<RVDownloadInfo>> callback) = 0;
    virtual void getLinkDownloadInfo(const Session& session, const std::string& id,
                                     std::weak_ptr<INimbCallback<RVDownloadInfo>> callback) const = 0;
    virtual void deleteLink(const Session& session, const std::string& id,
                            std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void deleteLink(const Session& session, const std::string& id,
                            std::weak_ptr<INimbCallbackVoid> callback) const = 0;
    // A new access code, or none with clearChkcode; delivers the link's access code afterwards ("" when
    // cleared).
    virtual void updateLinkChkcode(const Session& session, const std::string& id, bool clearChkcode,
                                   std::weak_ptr<INimbCallback<std::string>> callback) = 0;
    virtual void updateLinkChkcode(const Session& session, const std::string& id, bool clearChkcode,
                                   std::weak_ptr<INimbCallback<std::string>> callback) const = 0;
};

}  // namespace pellora
