#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/FileInfo.h"
#include "pellora/FileSearchRequest.h"
#include "pellora/INimbCallback.h"
#include "pellora/RoamingInfo.h"
#include "pellora/RoamingSearchRequest.h"
#include "pellora/Session.h"

namespace pellora {

// Searches of files, of a group's files and of roaming records. Every method returns at once; the
// answer reaches the callback on a kit worker thread. The extensions travel joined with ','; one
// holding ',' throws NimbException before anything is sent.
class PELLORA_EXPORT IDoviSearchApi {
public:
    IDoviSearchApi();
    IDoviSearchApi(const IDoviSearchApi& other);
    IDoviSearchApi& operator=(const IDoviSearchApi& other) = default;
    virtual ~IDoviSearchApi();

    virtual void searchFiles(const Session& session, const FileSearchRequest& request,
                             std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) = 0;
    virtual void searchGroupFiles(const Session& session, const std::string& groupId,
                                  const FileSearchRequest& request,
                                  std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) = 0;
    virtual void searchRoamingInfos(const Session& session, const RoamingSearchRequest& request,
                                    std::weak_ptr<INimbCallback<std::vector<RoamingInfo>>> callback) = 0;
};

}  // namespace pellora
