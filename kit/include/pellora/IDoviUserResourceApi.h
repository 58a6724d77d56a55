#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/ResourceCreateInfo.h"
#include "pellora/ResourceInfo.h"
#include "pellora/Session.h"
#include "pellora/UnivDownloadInfo.h"

namespace pellora {

// Per-user resources of a type, stored in the block store like files. Every method returns at
// once; the answer reaches the callback on a kit worker thread. Type and id name a resource
// together, as one path segment; a change with an empty type or id throws NimbException before
// anything is sent.
class PELLORA_EXPORT IDoviUserResourceApi {
public:
    IDoviUserResourceApi();
    IDoviUserResourceApi(const IDoviUserResourceApi& other);
    IDoviUserResourceApi& operator=(const IDoviUserResourceApi& other) = default;
    virtual ~IDoviUserResourceApi();

    virtual void createResource(const Session& session, const ResourceCreateInfo& info,
                                std::weak_ptr<INimbCallback<ResourceInfo>> callback) = 0;
    virtual void getResources(const Session& session, const std::string& type,
                              std::weak_ptr<INimbCallback<std::vector<ResourceInfo>>> callback) = 0;
    virtual void getResource(const Session& session, const std::string& type, const std::string& id,
                             std::weak_ptr<INimbCallback<ResourceInfo>> callback) = 0;
    virtual void deleteResource(const Session& session, const std::string& type, const std::string& id,
                                std::weak_ptr<INimbCallbackVoid> callback) = 0;
    // Where the resource's blocks can be read; the store is the one the answer names.
    virtual void getResourceDownloadInfo(const Session& session, const std::string& type,
                                         const std::string& id, const std::string& store,
                                         std::weak_ptr<INimbCallback<UnivDownloadInfo>> callback) = 0;
};

}  // namespace pellora
