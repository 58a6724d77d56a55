#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviV3HistoryApi.h"

namespace pellora {

// The file-history client; it talks to the drive server. It keeps no state between calls; any
// thread may call it.
class DoviV3HistoryApi : public DoviBaseApi, public IDoviV3HistoryApi {
public:
    DoviV3HistoryApi();
    ~DoviV3HistoryApi() override;

    std::string getServer() override;

    void getHistories(const Session& session, const std::string& fileId, const std::string& groupId,
                      const long long* offset, const long long* count,
                      std::weak_ptr<INimbCallback<std::vector<FileHistoryInfo>>> callback) override;
    void recoverHistory(const Session& session, const std::string& fileId, const std::string& groupId,
                        const std::string& historyId,
                        std::weak_ptr<INimbCallback<FileHistoryInfo>> callback) override;
};

}  // namespace pellora
