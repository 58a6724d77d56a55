/*
 * Turns file transfers into pool tasks. Each transfer method pairs a result adapter, made from the
 * caller's callback, with the task class for that kind of transfer, and passes the task to
 * startTask, which gives it to the TaskPoolRegistry. The methods return void, so the adapter is
 * what carries a result back. Downloads use the void adapter, uploads one typed to the file record
 * they report.
 */
#include "api/NimbFile.h"

#include "core/task/ApiFileTaskResult.h"
#include "core/task/TaskPoolRegistry.h"
#include "transfer/NimbFileTask.h"
#include "transfer/NimbFileV3Task.h"

namespace pellora {

// The registry takes over through the moved pointer. The task may already be running or finished
// when this returns, so set it up completely before the call and do not touch it afterwards.
void NimbFile::startTask(std::unique_ptr<NimbTask> task) {
    TaskPoolRegistry::instance().start(std::move(task));
}

// callback is a weak_ptr, so passing it here does not keep the host's object alive; the host must
// hold its own shared_ptr for as long as it wants the result.
void NimbFile::downloadCloudFile(const Session& session, const std::string& fileId,
                                 const std::string& localPath, std::weak_ptr<INimbCallbackVoid> callback) {
    startTask(std::make_unique<NimbReadCloudFileTask>(std::make_unique<ApiFileTaskResultVoid>(callback),
                                                      session, fileId, localPath));
}

// Takes no file id: here historyId alone picks the content, while downloadHistoryFileV3 passes
// fileId and historyId together.
void NimbFile::downloadHistoryFile(const Session& session, const std::string& historyId,
                                   const std::string& localPath, std::weak_ptr<INimbCallbackVoid> callback) {
    startTask(std::make_unique<NimbReadHistoryFileTask>(std::make_unique<ApiFileTaskResultVoid>(callback),
                                                        session, historyId, localPath));
}

// Mind the order: fileId comes before secureGuid here and after it in uploadRoamingFileV3. Both
// are strings, so swapped arguments still compile.
void NimbFile::uploadRoamingFile(const Session& session, const std::string& groupId,
                                 const std::string& parentId, const std::string& name,
                                 const std::string& fileId, const std::string& secureGuid,
                                 const std::string& localPath,
                                 std::weak_ptr<INimbCallback<FileInfo>> callback) {
    startTask(std::make_unique<NimbWriteRoamingFileTask>(
        std::make_unique<ApiFileTaskResult<FileInfo>>(callback), session, groupId, parentId, name, fileId,
        secureGuid, localPath));
}

void NimbFile::downloadCloudFileV3(const Session& session, const std::string& fileId,
                                   const std::string& localPath, const std::string& groupId,
                                   std::weak_ptr<INimbCallbackVoid> callback) {
    startTask(std::make_unique<NimbReadCloudFileV3Task>(std::make_unique<ApiFileTaskResultVoid>(callback),
                                                        session, fileId, localPath, groupId));
}

void NimbFile::downloadHistoryFileV3(const Session& session, const std::string& fileId,
                                     const std::string& historyId, const std::string& localPath,
                                     const std::string& groupId, std::weak_ptr<INimbCallbackVoid> callback) {
    startTask(std::make_unique<NimbReadHistoryFileV3Task>(std::make_unique<ApiFileTaskResultVoid>(callback),
                                                          session, fileId, historyId, localPath, groupId));
}

void NimbFile::uploadCloudFileV3(
    const Session& session, const std::string& groupId, const std::string& parentId, const std::string& name,
    const std::string& secureGuid, const std::string& localPath, const std::vector<std::string>& parentPath,
    std::weak_ptr<INimbCallback<FileInfoV3>> callback, const std::vector<long long>& labelIds,
    const std::vector<std::string>& labelNames, const std::string& fileId, bool checkName) {
    // Filled by position, so this list must follow the field order of FileV3Upload. fileId moves
    // forward here: it is next to last among the parameters but fifth in the list.
    FileV3Upload upload{groupId, parentId, name, secureGuid, fileId, labelIds, labelNames};
    // upload is moved from and must not be read after this. parentPath and checkName are not part
    // of it and go to the task on their own.
    startTask(std::make_unique<NimbWriteCloudFileV3Task>(
        std::make_unique<ApiFileTaskResult<FileInfoV3>>(callback), session, std::move(upload), localPath,
        parentPath, checkName));
}

void NimbFile::uploadRoamingFileV3(const Session& session, const std::string& groupId,
                                   const std::string& parentId, const std::string& name,
                                   const std::string& secureGuid, const std::string& fileId,
                                   const std::string& localPath,
                                   std::weak_ptr<INimbCallback<FileInfoV3>> callback,
                                   const std::vector<long long>& labelIds,
                                   const std::vector<std::string>& labelNames) {
    // The same seven values as in uploadCloudFileV3, but this task gets no parent path and no
    // checkName.
    FileV3Upload upload{groupId, parentId, name, secureGuid, fileId, labelIds, labelNames};
    startTask(std::make_unique<NimbWriteRoamingFileV3Task>(
        std::make_unique<ApiFileTaskResult<FileInfoV3>>(callback), session, std::move(upload), localPath));
}

}  // namespace pellora
