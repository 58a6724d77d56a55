#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/FileHistoryInfo.h"
#include "pellora/INimbCallback.h"
#include "pellora/Session.h"

namespace pellora {

// The versions of a file on the drive server. Every method returns at once; the answer reaches the
// callback on a kit worker thread. Null numbers and an empty group id are left out of the query.
class PELLORA_EXPORT IDoviV3HistoryApi {
public:
    IDoviV3HistoryApi();
    IDoviV3HistoryApi(const IDoviV3HistoryApi& other);
    IDoviV3HistoryApi& operator=(const IDoviV3HistoryApi& other) = default;
    virtual ~IDoviV3HistoryApi();

    virtual void getHistories(const Session& session, const std::string& fileId, const std::string& groupId,
                              const long long* offset, const long long* count,
                              std::weak_ptr<INimbCallback<std::vector<FileHistoryInfo>>> callback) = 0;
    // Makes the history version the file's current one.
    virtual void recoverHistory(const Session& session, const std::string& fileId, const std::string& groupId,
                                const std::string& historyId,
                                std::weak_ptr<INimbCallback<FileHistoryInfo>> callback) = 0;
};

}  // namespace pellora
