#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviV3SearchApi.h"

namespace pellora {

// The user and file search client; it talks to the drive server. It keeps no state between calls;
// any thread may call it.
class DoviV3SearchApi : public DoviBaseApi, public IDoviV3SearchApi {
public:
    DoviV3SearchApi();
    ~DoviV3SearchApi() override;

    std::string getServer() override;

    void searchUsers(const Session& session, const std::string& text, int from, int size,
                     std::weak_ptr<INimbCallback<std::vector<SearchUserInfo>>> callback) override;
    void searchFiles(const Session& session, const SearchFilesQueryV3& query,
                     std::weak_ptr<INimbCallback<SearchFilesResult>> callback) override;
    void switchFileSearch(const Session& session,
                          std::weak_ptr<INimbCallback<SearchSwitchInfo>> callback) override;
};

}  // namespace pellora
