/*
 * Declares the folder operations of IDoviFolderApi, implemented with the request builder inherited
 * from DoviBaseApi. Callbacks are weak pointers, so passing one does not keep it alive; the caller
 * owns it.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviFolderApi.h"

namespace pellora {

// The folder client. It keeps no state between calls; any thread may call it.
class DoviFolderApi : public IDoviFolderApi, public DoviBaseApi {
public:
    DoviFolderApi();
    ~DoviFolderApi() override;

    // groupId and parentId are neighbouring strings, so the compiler does not notice a swap; the
    // first goes into the path, the second into the body.
    void createFolder(const Session& session, const std::string& groupId, const std::string& parentId,
                      const std::string& name, std::weak_ptr<INimbCallback<FileInfo>> callback) override;
    void getFolderMetadata(const Session& session, const std::string& folderId,
                           std::weak_ptr<INimbCallback<FileInfo>> callback) override;
    void listFolder(const Session& session, const FolderListRequest& request,
                    std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) override;
    void renameFolder(const Session& session, const std::string& folderId, const std::string& name,
                      std::weak_ptr<INimbCallback<std::string>> callback) override;
};

}  // namespace pellora
