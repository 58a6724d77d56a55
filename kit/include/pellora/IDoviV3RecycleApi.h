#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/FileInfo.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/RecoveryInfo.h"
#include "pellora/Session.h"

namespace pellora {

// The recycle bin of the user and of groups. Every method returns at once; the answer reaches the
// callback on a kit worker thread. Null numbers are left out of the query. File ids of batches
// travel as numbers: a text that is no decimal number of 64 bits throws NimbException before
// anything is sent, as does an empty id in the path of a change.
class PELLORA_EXPORT IDoviV3RecycleApi {
public:
    IDoviV3RecycleApi();
    IDoviV3RecycleApi(const IDoviV3RecycleApi& other);
    IDoviV3RecycleApi& operator=(const IDoviV3RecycleApi& other) = default;
    virtual ~IDoviV3RecycleApi();

    virtual void getRecycles(const Session& session, const long long* offset, const long long* count,
                             std::weak_ptr<INimbCallback<std::vector<RecoveryInfo>>> callback) = 0;
    virtual void clearRecycles(const Session& session, std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void recoverFiles(const Session& session, const std::vector<std::string>& fileIds,
                              std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void destroyFiles(const Session& session, const std::vector<std::string>& fileIds,
                              std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void deleteRecycledFile(const Session& session, const std::string& fileId,
                                    std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void getRecycledFile(const Session& session, const std::string& fileId,
                                 std::weak_ptr<INimbCallback<FileInfo>> callback) = 0;
    virtual void getGroupRecycles(const Session& session, const std::string& groupId, const long long* offset,
                                  const long long* count,
                                  std::weak_ptr<INimbCallback<std::vector<RecoveryInfo>>> callback) = 0;
    virtual void clearGroupRecycle(const Session& session, const std::string& groupId,
                                   std::weak_ptr<INimbCallbackVoid> callback) = 0;
};

}  // namespace pellora
