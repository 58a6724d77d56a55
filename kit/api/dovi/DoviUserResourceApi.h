/*
 * Declares the client for creating, listing, fetching and deleting a user's resources, and for
 * asking how to download one. The methods return nothing; the outcome goes to a callback held
 * weakly, so the caller must keep that callback alive until the answer has come.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviUserResourceApi.h"

namespace pellora {

// The per-user resource client. It keeps no state between calls; any thread may call it.
class DoviUserResourceApi : public DoviBaseApi, public IDoviUserResourceApi {
public:
    DoviUserResourceApi();
    ~DoviUserResourceApi() override;

    void createResource(const Session& session, const ResourceCreateInfo& info,
                        std::weak_ptr<INimbCallback<ResourceInfo>> callback) override;
    void getResources(const Session& session, const std::string& type,
                      std::weak_ptr<INimbCallback<std::vector<ResourceInfo>>> callback) override;
    void getResource(const Session& session, const std::string& type, const std::string& id,
                     std::weak_ptr<INimbCallback<ResourceInfo>> callback) override;
    void deleteResource(const Session& session, const std::string& type, const std::string& id,
                        std::weak_ptr<INimbCallbackVoid> callback) override;
    // The store is a reference, so a caller has to supply a string; there is no null form.
    void getResourceDownloadInfo(const Session& session, const std::string& type, const std::string& id,
                                 const std::string& store,
                                 std::weak_ptr<INimbCallback<UnivDownloadInfo>> callback) override;
};

}  // namespace pellora
