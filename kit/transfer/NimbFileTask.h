/*
 * Declares the V1 tasks in three layers: a common base, a download and an upload class that own
 * the reporting in doRun, and leaf classes that supply only doWork and its arguments. A new kind
 * of transfer derives from one of the middle classes and leaves doRun alone. Constructors of the
 * leaves take the adapter as a unique_ptr, while the middle layer works with the raw pointer.
 */
#pragma once

#include <string>

#include "core/task/ApiFileTaskResult.h"
#include "core/task/NimbTaskEcho.h"
#include "pellora/FileInfo.h"
#include "transfer/FileTaskOf.h"

namespace pellora {

// The echo of a V1 file task: a NimbTaskEcho of its own class, so that the task kind shows.
class NimbFileTaskEcho : public NimbTaskEcho {};

// The V1 file tasks: cloud and history downloads, roaming uploads.
class NimbFileTask : public FileTaskOf<NimbFileTaskEcho> {
protected:
    using FileTaskOf<NimbFileTaskEcho>::FileTaskOf;
};

class NimbDownLoadTask : public NimbFileTask {
protected:
    NimbDownLoadTask(ApiFileTaskResultVoid* adapter, const Session& session, const std::string& localPath);
    void doRun() override;
    // Called from within doRun's lambda. It must not be reached from a constructor, as the leaf's
    // ids are set only after this base is built.
    virtual void doWork() = 0;

private:
    // Private, so a leaf cannot report by itself: it returns or throws, and doRun's call to
    // runAndReport deals with the outcome.
    ApiFileTaskResultVoid* result_;
};

class NimbUploadTask : public NimbFileTask {
protected:
    NimbUploadTask(ApiFileTaskResult<FileInfo>* adapter, const Session& session,
                   const std::string& localPath);
    void doRun() override;
    // Unlike the download's doWork it returns a value, the file record that the result adapter is
    // typed for.
    virtual FileInfo doWork() = 0;

private:
    ApiFileTaskResult<FileInfo>* result_;
};

class NimbReadCloudFileTask : public NimbDownLoadTask {
public:
    NimbReadCloudFileTask(std::unique_ptr<ApiFileTaskResultVoid> adapter, const Session& session,
                          const std::string& fileId, const std::string& localPath);

protected:
    void doWork() override;

private:
    // A copy, so the caller's string need not last until the task runs.
    std::string fileId_;
};

class NimbReadHistoryFileTask : public NimbDownLoadTask {
public:
    NimbReadHistoryFileTask(std::unique_ptr<ApiFileTaskResultVoid> adapter, const Session& session,
                            const std::string& historyId, const std::string& localPath);

protected:
    void doWork() override;

private:
    std::string historyId_;
};

class NimbWriteRoamingFileTask : public NimbUploadTask {
public:
    NimbWriteRoamingFileTask(std::unique_ptr<ApiFileTaskResult<FileInfo>> adapter, const Session& session,
                             const std::string& groupId, const std::string& parentId, const std::string& name,
                             const std::string& fileId, const std::string& secureGuid,
                             const std::string& localPath);

protected:
    FileInfo doWork() override;

private:
    std::string groupId_;
    std::string parentId_;
    std::string name_;
    // Handed to the writer along with the group, parent and name, not in place of them.
    std::string fileId_;
    std::string secureGuid_;
};

}  // namespace pellora
