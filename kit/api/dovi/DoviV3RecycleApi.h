/*
 * Declares the recycle-bin client, which works on the session's own bin and, given a group id, on
 * a group's bin. Results and outcomes go to the weakly held callback, so the caller must keep it
 * alive while a request runs.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviV3RecycleApi.h"

namespace pellora {

// The recycle-bin client. It keeps no state between calls; any thread may call it.
class DoviV3RecycleApi : public DoviBaseApi, public IDoviV3RecycleApi {
public:
    DoviV3RecycleApi();
    ~DoviV3RecycleApi() override;

    // Offset and count may be null as far as their type goes, which sets "not given" apart from 0.
    void getRecycles(const Session& session, const long long* offset, const long long* count,
                     std::weak_ptr<INimbCallback<std::vector<RecoveryInfo>>> callback) override;
    void clearRecycles(const Session& session, std::weak_ptr<INimbCallbackVoid> callback) override;
    void recoverFiles(const Session& session, const std::vector<std::string>& fileIds,
                      std::weak_ptr<INimbCallbackVoid> callback) override;
    // Takes a list of ids and goes out as one request with one void outcome, so the callback
    // receives no result for each file.
    void destroyFiles(const Session& session, const std::vector<std::string>& fileIds,
                      std::weak_ptr<INimbCallbackVoid> callback) override;
    // Removes a single file by its id; destroyFiles is the batch form and uses another endpoint.
    void deleteRecycledFile(const Session& session, const std::string& fileId,
                            std::weak_ptr<INimbCallbackVoid> callback) override;
    void getRecycledFile(const Session& session, const std::string& fileId,
                         std::weak_ptr<INimbCallback<FileInfo>> callback) override;
    void getGroupRecycles(const Session& session, const std::string& groupId, const long long* offset,
                          const long long* count,
                          std::weak_ptr<INimbCallback<std::vector<RecoveryInfo>>> callback) override;
    void clearGroupRecycle(const Session& session, const std::string& groupId,
                           std::weak_ptr<INimbCallbackVoid> callback) override;
};

}  // namespace pellora
