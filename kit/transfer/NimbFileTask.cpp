/*
 * Runs V1 downloads and uploads as tasks. A run enters at doRun in one of the two middle classes,
 * which gives runAndReport the typed result adapter and a lambda; the lambda calls the leaf's
 * doWork, where a reader or writer built for that one call moves the bytes. The session, local
 * path and progress object come from the base classes, the ids from the leaf.
 */
#include "transfer/NimbFileTask.h"

#include "core/json/JsonQtValue.h"
#include "core/task/TaskType.h"
#include "transfer/FileReader.h"
#include "transfer/FileWriter.h"

namespace pellora {

// The adapter goes two ways: to the shared base with the task kind, and into result_, which keeps
// its concrete type for doRun.
NimbDownLoadTask::NimbDownLoadTask(ApiFileTaskResultVoid* adapter, const Session& session,
                                   const std::string& localPath)
    : NimbFileTask(kTaskDownload, adapter, session, localPath), result_(adapter) {}

void NimbDownLoadTask::doRun() {
    runAndReport(result_, [this] {
        doWork();
        // doWork returns nothing, since a download's product is the local file; the empty value
        // only gives the lambda something to return.
        return JsonQtValue();
    });
}

NimbUploadTask::NimbUploadTask(ApiFileTaskResult<FileInfo>* adapter, const Session& session,
                               const std::string& localPath)
    : NimbFileTask(kTaskUpload, adapter, session, localPath), result_(adapter) {}

void NimbUploadTask::doRun() {
    // The committed record travels back as the lambda's return value. A cancelled writeFile
    // answers an empty record instead of throwing, so the lambda can end normally without a
    // committed file.
    runAndReport(result_, [this] { return doWork(); });
}

// release() ends the unique_ptr's hold before the base constructor runs; from there on the adapter
// is passed as a raw pointer.
NimbReadCloudFileTask::NimbReadCloudFileTask(std::unique_ptr<ApiFileTaskResultVoid> adapter,
                                             const Session& session, const std::string& fileId,
                                             const std::string& localPath)
    : NimbDownLoadTask(adapter.release(), session, localPath), fileId_(fileId) {}

void NimbReadCloudFileTask::doWork() {
    logFileTaskLine("download_cloud_file", false);
    // The reader is a temporary that lives until readFile returns, so the pointer to the task's
    // own progress_ outlives it.
    CloudFileReader(session_, fileId_, localPath_, &progress_).readFile();
}

NimbReadHistoryFileTask::NimbReadHistoryFileTask(std::unique_ptr<ApiFileTaskResultVoid> adapter,
                                                 const Session& session, const std::string& historyId,
                                                 const std::string& localPath)
    : NimbDownLoadTask(adapter.release(), session, localPath), historyId_(historyId) {}

void NimbReadHistoryFileTask::doWork() {
    logFileTaskLine("download_history_file", false);
    HistoryFileReader(session_, historyId_, localPath_, &progress_).readFile();
}

NimbWriteRoamingFileTask::NimbWriteRoamingFileTask(std::unique_ptr<ApiFileTaskResult<FileInfo>> adapter,
                                                   const Session& session, const std::string& groupId,
                                                   const std::string& parentId, const std::string& name,
                                                   const std::string& fileId, const std::string& secureGuid,
                                                   const std::string& localPath)
    : NimbUploadTask(adapter.release(), session, localPath),
      groupId_(groupId),
      parentId_(parentId),
      name_(name),
      fileId_(fileId),
      secureGuid_(secureGuid) {}

FileInfo NimbWriteRoamingFileTask::doWork() {
    logFileTaskLine("upload_roaming_file", true);
    // The writer takes secureGuid before fileId, the reverse of this task's constructor. Both are
    // strings, so a swap would still compile.
    return RoamingFileWriter(session_, groupId_, parentId_, name_, secureGuid_, fileId_, localPath_,
                             &progress_)
        .writeFile();
}

}  // namespace pellora
