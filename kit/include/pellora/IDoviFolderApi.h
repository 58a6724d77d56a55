#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/FileInfo.h"
#include "pellora/FolderListRequest.h"
#include "pellora/INimbCallback.h"
#include "pellora/Session.h"

namespace pellora {

// The folders of a group. Every method returns at once; the answer reaches the callback on a kit
// worker thread. Empty texts leave their query value or member out; an empty id in the path of a
// change throws NimbException before anything is sent.
class PELLORA_EXPORT IDoviFolderApi {
public:
    virtual ~IDoviFolderApi() {}

    virtual void createFolder(const Session& session, const std::string& groupId, const std::string& parentId,
                              const std::string& name, std::weak_ptr<INimbCallback<FileInfo>> callback) = 0;
    virtual void getFolderMetadata(const Session& session, const std::string& folderId,
                                   std::weak_ptr<INimbCallback<FileInfo>> callback) = 0;
    virtual void listFolder(const Session& session, const FolderListRequest& request,
                            std::weak_ptr<INimbCallback<std::vector<FileInfo>>> callback) = 0;
    // Delivers the service's message, "" when it sends none.
    virtual void renameFolder(const Session& session, const std::string& folderId, const std::string& name,
                              std::weak_ptr<INimbCallback<std::string>> callback) = 0;
};

}  // namespace pellora
