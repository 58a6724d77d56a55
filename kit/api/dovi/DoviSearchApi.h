/*
 * Declares three searches that take their filters in a request object and deliver vectors through
 * callbacks the caller must keep alive.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviSearchApi.h"

namespace pellora {

// The V1 search client. It keeps no state between calls; any thread may call it.
class DoviSearchApi : public DoviBaseApi, public IDoviSearchApi {
public:
    DoviSearchApi();
    ~DoviSearchApi() override;

    void searchFiles(const Session& session, const FileSearchRequest& request,
                     std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) override;
    // Takes the same FileSearchRequest as searchFiles(), so a request can be reused for both; the
    // group is given separately.
    void searchGroupFiles(const Session& session, const std::string& groupId,
                          const FileSearchRequest& request,
                          std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) override;
    void searchRoamingInfos(const Session& session, const RoamingSearchRequest& request,
                            std::weak_ptr<INimbCallback<std::vector<RoamingInfo>>> callback) override;
};

}  // namespace pellora
