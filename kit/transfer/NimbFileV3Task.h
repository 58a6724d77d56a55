/*
 * Declares the V3 tasks, layered so that the middle classes run and report while the leaves hold
 * the arguments and do the transfer in doWork. The arguments are stored at construction and read
 * only when doRun reaches doWork, so a task depends on nothing of the caller's strings or vectors
 * in between. What the two uploads have in common is grouped in FileV3Upload; what only the cloud
 * upload needs stays beside it as separate members.
 */
#pragma once

#include <string>
#include <vector>

#include "core/task/ApiFileTaskResult.h"
#include "core/task/NimbTaskEcho.h"
#include "pellora/FileInfoV3.h"
#include "transfer/FileTaskOf.h"

namespace pellora {

// The echo of a V3 file task.
class NimbFileV3TaskEcho : public NimbTaskEcho {};

// The V3 file tasks: cloud and history downloads of a group's files, cloud and roaming uploads.
class NimbFileV3Task : public FileTaskOf<NimbFileV3TaskEcho> {
protected:
    using FileTaskOf<NimbFileV3TaskEcho>::FileTaskOf;
};

class NimbDownLoadV3Task : public NimbFileV3Task {
protected:
    NimbDownLoadV3Task(ApiFileTaskResultVoid* adapter, const Session& session, const std::string& localPath);
    void doRun() override;
    // Returns nothing, so failure can be told only by throwing.
    virtual void doWork() = 0;

private:
    // Typed for a result without a value; the upload class keeps its own pointer typed for
    // FileInfoV3.
    ApiFileTaskResultVoid* result_;
};

class NimbUploadV3Task : public NimbFileV3Task {
protected:
    NimbUploadV3Task(ApiFileTaskResult<FileInfoV3>* adapter, const Session& session,
                     const std::string& localPath);
    void doRun() override;
    virtual FileInfoV3 doWork() = 0;

private:
    // Set once in the constructor and used only by doRun; leaves cannot reach it.
    ApiFileTaskResult<FileInfoV3>* result_;
};

class NimbReadCloudFileV3Task : public NimbDownLoadV3Task {
public:
    NimbReadCloudFileV3Task(std::unique_ptr<ApiFileTaskResultVoid> adapter, const Session& session,
                            const std::string& fileId, const std::string& localPath,
                            const std::string& groupId);

protected:
    void doWork() override;

private:
    std::string fileId_;
    // Passed to the reader with the file id; the V1 cloud download has no counterpart.
    std::string groupId_;
};

class NimbReadHistoryFileV3Task : public NimbDownLoadV3Task {
public:
    NimbReadHistoryFileV3Task(std::unique_ptr<ApiFileTaskResultVoid> adapter, const Session& session,
                              const std::string& fileId, const std::string& historyId,
                              const std::string& localPath, const std::string& groupId);

protected:
    void doWork() override;

private:
    std::string fileId_;
    // Adds to fileId_ rather than replacing it: the reader receives both.
    std::string historyId_;
    std::string groupId_;
};

// What an upload of either V3 kind names.
struct FileV3Upload {
    std::string groupId;
    std::string parentId;
    std::string name;
    std::string secureGuid;
    std::string fileId;
    // Ids and names go to the writer as two separate vectors, and nothing in the tasks compares
    // their lengths.
    std::vector<long long> labelIds;
    std::vector<std::string> labelNames;
};

class NimbWriteCloudFileV3Task : public NimbUploadV3Task {
public:
    NimbWriteCloudFileV3Task(std::unique_ptr<ApiFileTaskResult<FileInfoV3>> adapter, const Session& session,
                             FileV3Upload upload, const std::string& localPath,
                             const std::vector<std::string>& parentPath, bool checkName);

protected:
    FileInfoV3 doWork() override;

private:
    FileV3Upload upload_;
    // Kept outside FileV3Upload because the roaming upload takes no parent path.
    std::vector<std::string> parentPath_;
    // Passed to the writer as its last argument, unchanged.
    bool checkName_;
};

class NimbWriteRoamingFileV3Task : public NimbUploadV3Task {
public:
    NimbWriteRoamingFileV3Task(std::unique_ptr<ApiFileTaskResult<FileInfoV3>> adapter, const Session& session,
                               FileV3Upload upload, const std::string& localPath);

protected:
    FileInfoV3 doWork() override;

private:
    // Holds the whole request apart from the local path, which the base keeps.
    FileV3Upload upload_;
};

}  // namespace pellora
