/*
 * Uploads a local file to the store the service picks and commits it to the V3 document service.
 * One write() call is one attempt at one requested store: it gets an upload grant, sends the
 * content unless the service already holds it, checks for a cancel or a changed file, and then
 * commits. The concrete writers supply commit(), and both end in commitV3() with their own file
 * id, parent path and roaming mark. The name, size and SHA-1 these steps share live in the base
 * class, which also decides whether a failed attempt moves on to another store.
 */
#include "transfer/FileV3Writer.h"

#include "api/dovi/DoviFileApi.h"
#include "core/transport/NimbException.h"
#include "core/usage/InfoCollectEvents.h"
#include "core/usage/InfoCollectFields.h"
#include "core/util/LocalPath.h"
#include "core/util/TextUtil.h"
#include "pellora/S3UploadAuthInfo.h"
#include "transfer/QiNiuApi.h"
#include "transfer/S3Api.h"
#include "transfer/StoreNames.h"
#include "transfer/Tq7Api.h"

namespace pellora {

// Building a writer already hashes the file in the base constructor, so on a large file the
// construction itself takes long.
FileV3Writer::FileV3Writer(const Session& session, const std::string& groupId, const std::string& parentId,
                           const std::string& name, const std::string& secureGuid,
                           const std::string& localPath, IProcessCallback* progress,
                           std::vector<long long> labelIds, std::vector<std::string> labelNames,
                           bool checkName)
    : FileWriterBase<FileInfoV3>(session, groupId, parentId, name, secureGuid, localPath, progress,
                                 checkName),
      labelIds_(std::move(labelIds)),
      labelNames_(std::move(labelNames)) {}

bool FileV3Writer::isStoreFallbackAllowed(const char* result) const {
    // The null check has to come first, since a failure may carry no result text. Null then goes
    // to the base, which allows the fallback.
    if (result != nullptr && equalsNoCase(result, "SpaceFull")) {
        return false;
    }
    return FileWriterBase<FileInfoV3>::isStoreFallbackAllowed(result);
}

bool FileV3Writer::write(FileInfoV3& out, const std::string& requested, const std::string* proxy) {
    const UnivUploadAuthInfo auth = requestUploadAuth(std::string(), requested, proxy);
    if (auth.exist_fname && !auth.fname.empty()) {
        // The proposed name stays in name_: the commit below uses it, and so does the upload
        // request of any later store or proxy attempt by this writer.
        name_ = auth.fname;
    }
    const std::string& chosen = auth.store;
    // Content the service holds is committed without an upload, under the local SHA-1 and with
    // exist 1. The shortcut covers these two stores; for the others the upload runs even when
    // exist is set.
    if (auth.exist && (chosen == store::kTq7 || chosen == store::kBigTq7)) {
        if (!readyToCommit()) {
            return false;
        }
        out = commit(chosen, proxy, sha1_, 1, nullptr);
        return true;
    }
    // Starts as the local hash and is replaced by the value the upload returns. The multipart
    // upload returns none, so there the local hash is committed.
    std::string sha1 = sha1_;
    const std::string* commitProxy = proxy;
    if (chosen == store::kTq7) {
        sha1 = uploadTq7(auth, proxy);
    } else if (chosen == store::kBigTq7) {
        // isUploading() is asked before the upload starts, and its answer only marks the usage row
        // as resumed or not.
        uploadBigTq7(auth, proxy, Tq7Api::isUploading(sha1_));
    } else if (chosen == store::kQiNiu) {
        sha1 = uploadQiNiu(auth, proxy, QiNiuApi::isUploading(sha1_));
    } else if (chosen == store::kS3) {
        const S3UploadAuthInfo info = auth.getS3UploadAuthInfo();
        storeRow(store::kS3, false, std::string(), nullptr,
                 [&] { sha1 = S3Api().upload(info, LocalPath(localPath_), progress_); });
        // The S3 upload does not go through the proxy, so the commit's usage event names none
        // either.
        commitProxy = nullptr;
    } else {
        throw NimbException(kUnknownStorageType);
    }
    // A cancel after the upload ends here with false, while a changed file throws. Either way
    // nothing is committed.
    if (!readyToCommit()) {
        return false;
    }
    out = commit(chosen, commitProxy, sha1, 0, nullptr);
    return true;
}

FileInfoV3 FileV3Writer::commitV3(const std::string& store, const std::string* proxy, const std::string& sha1,
                                  int exist, const char* storeId, const std::string& fileId,
                                  const std::vector<std::string>& parentPath, bool roaming) {
    const int64_t start = clockReadingMs();
    const std::string proxyAddress = proxy ? *proxy : std::string();
    try {
        // The commit sends sha1, the value that came back from the upload, while both usage events
        // carry sha1_, the hash of the local file. The two can differ, so they must not be merged
        // into one.
        FileInfoV3 committed = committer()->commitFileV3Sync(
            session_, groupId_, parentId_, name_.c_str(), size_, sha1.c_str(), storeId, fileId, store.c_str(),
            secureGuid_, labelIds_, labelNames_, parentPath);
        collectUploadCommitSuccess(sha1_, proxyAddress, start, store, roaming, exist != 0, fileId);
        return committed;
    } catch (const NimbException& e) {
        collectUploadCommitFail(sha1_, proxyAddress, start, store, roaming, exist != 0, fileId, e);
        throw;
    }
}

CloudFileV3Writer::CloudFileV3Writer(const Session& session, const std::string& groupId,
                                     const std::string& parentId, const std::string& name,
                                     const std::string& secureGuid, const std::string& localPath,
                                     IProcessCallback* progress, const std::vector<std::string>& parentPath,
                                     const std::vector<long long>& labelIds,
                                     const std::vector<std::string>& labelNames, const std::string& fileId,
                                     bool checkName)
    : FileV3Writer(session, groupId, parentId, name, secureGuid, localPath, progress, labelIds, labelNames,
                   checkName),
      parentPath_(parentPath),
      fileId_(fileId) {}

FileInfoV3 CloudFileV3Writer::commit(const std::string& store, const std::string* proxy,
                                     const std::string& sha1, int exist, const char* storeId) {
    return commitV3(store, proxy, sha1, exist, storeId, fileId_, parentPath_, false);
}

// Passes false for checkName, so the upload request does not ask for a name check; the cloud
// writer leaves that choice to its caller.
RoamingFileV3Writer::RoamingFileV3Writer(const Session& session, const std::string& groupId,
                                         const std::string& parentId, const std::string& name,
                                         const std::string& secureGuid, const std::string& fileId,
                                         const std::string& localPath, IProcessCallback* progress,
                                         const std::vector<long long>& labelIds,
                                         const std::vector<std::string>& labelNames)
    : FileV3Writer(session, groupId, parentId, name, secureGuid, localPath, progress, labelIds, labelNames,
                   false),
      fileId_(fileId) {}

FileInfoV3 RoamingFileV3Writer::commit(const std::string& store, const std::string* proxy,
                                       const std::string& sha1, int exist, const char* storeId) {
    // The empty braces give an empty parent path, which only the cloud writer carries.
    return commitV3(store, proxy, sha1, exist, storeId, fileId_, {}, true);
}

}  // namespace pellora
