#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/INimbCallback.h"
#include "pellora/SearchFilesQueryV3.h"
#include "pellora/SearchFilesResult.h"
#include "pellora/Session.h"

namespace pellora {

// Searching users and files on the drive server. Every method returns at once; the answer reaches
// the callback on a kit worker thread. An empty search text is left out of the query.
class PELLORA_EXPORT IDoviV3SearchApi {
public:
    IDoviV3SearchApi();
    IDoviV3SearchApi(const IDoviV3SearchApi& other);
    IDoviV3SearchApi& operator=(const IDoviV3SearchApi& other) = default;
    virtual ~IDoviV3SearchApi();

    virtual void searchUsers(const Session& session, const std::string& text, int from, int size,
                             std::weak_ptr<INimbCallback<std::vector<SearchUserInfo>>> callback) = 0;
    virtual void searchFiles(const Session& session, const SearchFilesQueryV3& query,
                             std::weak_ptr<INimbCallback<SearchFilesResult>> callback) = 0;
    // Turns the user's file search on.
    virtual void switchFileSearch(const Session& session,
                                  std::weak_ptr<INimbCallback<SearchSwitchInfo>> callback) = 0;
};

}  // namespace pellora
