/*
 * Runs V3 transfers as tasks, with FileInfoV3 as the upload's record. doRun passes runAndReport a
 * lambda around the leaf's doWork, which logs one line and then makes a single readFile or
 * writeFile call on a temporary reader or writer. Downloads also carry a group id, and uploads
 * carry their names and labels in one FileV3Upload. The leaves differ mainly in which reader or
 * writer they build and in the order of its arguments.
 */
#include "transfer/NimbFileV3Task.h"

#include "core/json/JsonQtValue.h"
#include "core/task/TaskType.h"
#include "transfer/FileV3Reader.h"
#include "transfer/FileV3Writer.h"

namespace pellora {

// Base and result_ receive the same pointer, so both refer to one adapter for the whole life of
// the task.
NimbDownLoadV3Task::NimbDownLoadV3Task(ApiFileTaskResultVoid* adapter, const Session& session,
                                       const std::string& localPath)
    : NimbFileV3Task(kTaskDownload, adapter, session, localPath), result_(adapter) {}

void NimbDownLoadV3Task::doRun() {
    // The lambda captures this and reads the task's members when it runs, so the task has to be
    // alive until then.
    runAndReport(result_, [this] {
        doWork();
        return JsonQtValue();
    });
}

NimbUploadV3Task::NimbUploadV3Task(ApiFileTaskResult<FileInfoV3>* adapter, const Session& session,
                                   const std::string& localPath)
    : NimbFileV3Task(kTaskUpload, adapter, session, localPath), result_(adapter) {}

void NimbUploadV3Task::doRun() {
    // No placeholder value is needed here: doWork's FileInfoV3 is the result itself, and what it
    // throws leaves the lambda unchanged.
    runAndReport(result_, [this] { return doWork(); });
}

// localPath comes before groupId, here and in the reader; both are strings, so the compiler would
// not notice an exchange.
NimbReadCloudFileV3Task::NimbReadCloudFileV3Task(std::unique_ptr<ApiFileTaskResultVoid> adapter,
                                                 const Session& session, const std::string& fileId,
                                                 const std::string& localPath, const std::string& groupId)
    : NimbDownLoadV3Task(adapter.release(), session, localPath), fileId_(fileId), groupId_(groupId) {}

void NimbReadCloudFileV3Task::doWork() {
    // The second argument is false in the downloads and true in the uploads.
    logFileTaskLine("download_cloud_file_v3", false);
    CloudFileV3Reader(session_, fileId_, localPath_, groupId_, &progress_).readFile();
}

NimbReadHistoryFileV3Task::NimbReadHistoryFileV3Task(std::unique_ptr<ApiFileTaskResultVoid> adapter,
                                                     const Session& session, const std::string& fileId,
                                                     const std::string& historyId,
                                                     const std::string& localPath, const std::string& groupId)
    : NimbDownLoadV3Task(adapter.release(), session, localPath),
      fileId_(fileId),
      historyId_(historyId),
      groupId_(groupId) {}

void NimbReadHistoryFileV3Task::doWork() {
    logFileTaskLine("download_history_file_v3", false);
    // A history version is named by the file id and the history id together, where the V1 history
    // task passes the history id alone.
    HistoryFileV3Reader(session_, fileId_, historyId_, localPath_, groupId_, &progress_).readFile();
}

// upload is taken by value and moved into the member, so a caller that moves its own in avoids
// copying the strings and label vectors.
NimbWriteCloudFileV3Task::NimbWriteCloudFileV3Task(std::unique_ptr<ApiFileTaskResult<FileInfoV3>> adapter,
                                                   const Session& session, FileV3Upload upload,
                                                   const std::string& localPath,
                                                   const std::vector<std::string>& parentPath, bool checkName)
    : NimbUploadV3Task(adapter.release(), session, localPath),
      upload_(std::move(upload)),
      parentPath_(parentPath),
      checkName_(checkName) {}

FileInfoV3 NimbWriteCloudFileV3Task::doWork() {
    logFileTaskLine("upload_cloud_file_v3", true);
    // A reference to the member, not a copy; it stays valid because the task outlives this call.
    const FileV3Upload& u = upload_;
    // fileId stands near the end here, after the labels, whereas the roaming writer takes it right
    // after secureGuid. Check the order against each writer before moving arguments between the
    // two tasks.
    return CloudFileV3Writer(session_, u.groupId, u.parentId, u.name, u.secureGuid, localPath_, &progress_,
                             parentPath_, u.labelIds, u.labelNames, u.fileId, checkName_)
        .writeFile();
}

NimbWriteRoamingFileV3Task::NimbWriteRoamingFileV3Task(std::unique_ptr<ApiFileTaskResult<FileInfoV3>> adapter,
                                                       const Session& session, FileV3Upload upload,
                                                       const std::string& localPath)
    : NimbUploadV3Task(adapter.release(), session, localPath), upload_(std::move(upload)) {}

FileInfoV3 NimbWriteRoamingFileV3Task::doWork() {
    logFileTaskLine("upload_roaming_file_v3", true);
    const FileV3Upload& u = upload_;
    // No parent path or name check is passed: those two belong to the cloud upload only.
    return RoamingFileV3Writer(session_, u.groupId, u.parentId, u.name, u.secureGuid, u.fileId, localPath_,
                               &progress_, u.labelIds, u.labelNames)
        .writeFile();
}

}  // namespace pellora
