/*
 * Uploads a local file to one of five stores and commits it as a V1 file record. write() follows
 * the store named in the service's grant, which need not be the one it asked for. For "tq7",
 * "bigtq7" and "qn" it uses the base class's upload helpers and then calls commit(); writeRv()
 * makes its own block upload request first, and uploadS3() does its own commit. readyToCommit()
 * stands between upload and commit, so a cancel seen there or a changed file stops the commit.
 */
#include "transfer/FileWriter.h"

#include "api/dovi/DoviFileApi.h"
#include "core/transport/NimbException.h"
#include "core/usage/InfoCollectEvents.h"
#include "core/usage/InfoCollectFields.h"
#include "core/util/LocalPath.h"
#include "pellora/FileRequestRecords.h"
#include "pellora/RVUploadBlocksInfo.h"
#include "pellora/S3UploadAuthInfo.h"
#include "transfer/FileBlockHashes.h"
#include "transfer/QiNiuApi.h"
#include "transfer/RVApi.h"
#include "transfer/S3Api.h"
#include "transfer/StoreNames.h"
#include "transfer/Tq7Api.h"

namespace pellora {

bool FileWriter::write(FileInfo& out, const std::string& requested, const std::string* proxy) {
    const UnivUploadAuthInfo auth = requestUploadAuth(std::string(), requested, proxy);
    const std::string& chosen = auth.store;
    if (auth.exist && (chosen == store::kTq7 || chosen == store::kBigTq7)) {
        // The service holds the content already.
        if (!readyToCommit()) {
            return false;
        }
        out = commit(chosen, proxy, sha1_, nullptr, nullptr, nullptr);
        return true;
    }
    if (chosen == store::kTq7) {
        const std::string sha1 = uploadTq7(auth, proxy);
        if (!readyToCommit()) {
            return false;
        }
        out = commit(store::kTq7, proxy, sha1, nullptr, nullptr, nullptr);
    } else if (chosen == store::kBigTq7) {
        // This upload returns no object name, so the commit below uses the local hash. The false
        // only marks the usage row as not resumed.
        uploadBigTq7(auth, proxy, false);
        if (!readyToCommit()) {
            return false;
        }
        out = commit(store::kBigTq7, proxy, sha1_, nullptr, nullptr, nullptr);
    } else if (chosen == store::kQiNiu) {
        const std::string sha1 = uploadQiNiu(auth, proxy, false);
        if (!readyToCommit()) {
            return false;
        }
        out = commit(store::kQiNiu, proxy, sha1, nullptr, nullptr, nullptr);
    } else if (chosen == store::kRv) {
        return writeRv(out, proxy);
    } else if (chosen == store::kS3) {
        // uploadS3() includes the commit, so none follows here. The separate record keeps out
        // untouched when the upload stops for a cancel.
        FileInfo uploaded;
        if (!uploadS3(uploaded, auth.getS3UploadAuthInfo())) {
            return false;
        }
        out = uploaded;
    } else {
        throw NimbException(kUnknownStorageType);
    }
    return true;
}

bool FileWriter::writeRv(FileInfo& out, const std::string* proxy) {
    // These live outside the lambda because the commit below still needs them: it takes raw
    // pointers into the texts of blocks.
    RVUploadBlocksInfo blocks;
    std::string wholeSha1;
    std::vector<std::string> metas;
    std::string nodeUrl;
    // nodeUrl is still empty at this point, but storeRow() holds it by reference and reads it only
    // after a failure. A failed block upload is thus recorded with the node URL set inside the
    // lambda, a failed block request with an empty one.
    storeRow(store::kRv, false, nodeUrl, proxy, [&] {
        // The file is read again for its block hashes, and the commit takes the whole-file SHA-1
        // from this pass. sha1_ remains the key to the upload states of the other stores.
        const FileBlockHashes hashes = FileBlockHashes::compute(localPath_, progress_);
        wholeSha1 = hashes.getFileSha1();
        blocks = documents()->requestBlockUploadSync(session_, groupId_, parentId_, size_, name_, hashes);
        nodeUrl = blocks.node_urls.empty() ? std::string() : blocks.node_urls.front();
        metas = RVApi(proxy).uploadBlocks(blocks, LocalPath(localPath_), progress_);
        // Drops what earlier unfinished uploads of the same content left with the other two
        // stores. It comes after uploadBlocks(), so when that throws, those states are still there
        // for another attempt.
        Tq7Api(proxy, stepSigner()).abortMultipart(session_, sha1_);
        QiNiuApi::clearUploadState(sha1_);
    });
    if (!readyToCommit()) {
        return false;
    }
    // The store id and the file meta go as texts, "" included: an RV commit always names both.
    out = commit(store::kRv, proxy, wholeSha1, blocks.stoid.c_str(), blocks.file_meta.c_str(),
                 metas.empty() ? nullptr : &metas);
    return true;
}

// Passes false for checkName, so the upload request asks for no name check.
RoamingFileWriter::RoamingFileWriter(const Session& session, const std::string& groupId,
                                     const std::string& parentId, const std::string& name,
                                     const std::string& secureGuid, const std::string& fileId,
                                     const std::string& localPath, IProcessCallback* progress)
    : FileWriter(session, groupId, parentId, name, secureGuid, localPath, progress, false), fileId_(fileId) {}

bool RoamingFileWriter::uploadS3(FileInfo& out, const S3UploadAuthInfo& info) {
    const std::string etag = S3Api().upload(info, LocalPath(localPath_), progress_);
    if (!readyToCommit()) {
        return false;
    }
    // The value returned by the upload goes into the sha1 field, and the object key goes with it.
    // commit() has no parameter for a key, so this path makes its own commit call.
    FileCommitInfo commitInfo;
    commitInfo.name = name_;
    commitInfo.size = size_;
    commitInfo.sha1 = etag;
    commitInfo.key = info.key;
    commitInfo.secure_guid = secureGuid_;
    out = committer()->commitRoamingFileSync(session_, fileId_, commitInfo);
    return true;
}

FileInfo RoamingFileWriter::commit(const std::string& store, const std::string* proxy,
                                   const std::string& sha1, const char* storid, const char* fileMeta,
                                   const std::vector<std::string>* commitMetas) {
    const int64_t start = clockReadingMs();
    const std::string proxyAddress = proxy ? *proxy : std::string();
    BlockedCommitInfo info;
    info.name = name_;
    info.size = size_;
    info.sha1 = sha1;
    info.store = store;
    // write() passes null for both texts except after an RV upload. The block metas are likewise
    // left unset when their pointer is null.
    info.storid = storid;
    info.file_meta = fileMeta;
    if (commitMetas) {
        info.commit_metas = *commitMetas;
    }
    info.secure_guid = secureGuid_.c_str();
    try {
        FileInfo committed = committer()->commitBlockedRoamingFileSync(session_, fileId_, info);
        // The usage events take sha1_, the local file's hash, whereas the commit above sent the
        // value its caller got from the upload.
        collectUploadCommitSuccess(sha1_, proxyAddress, start, store, true, false, fileId_);
        return committed;
    } catch (const NimbException& e) {
        collectUploadCommitFail(sha1_, proxyAddress, start, store, true, false, fileId_, e);
        throw;
    }
}

}  // namespace pellora
