/*
 * Takes a local file through hashing, upload and commit for both record types, with fallbacks over
 * stores and proxies. The constructor fixes the file's stamp and SHA-1, on which the later steps
 * rely. writeFile() runs writeOverStores(), which calls the concrete write() store by store, and
 * after certain failures repeats that round through proxies. write() in turn uses
 * requestUploadAuth(), an upload helper and readyToCommit(), in that order. The codes mean 1 for
 * done, -2 for cancelled and -1 for no store to try; failures travel as exceptions.
 */
#include "transfer/FileWriterBase.h"

#include "api/dovi/DoviFileApi.h"
#include "core/config/NimbConfig.h"
#include "core/crypto/FileDigest.h"
#include "core/task/IProcessCallback.h"
#include "core/transport/NimbException.h"
#include "core/usage/InfoCollectEvents.h"
#include "core/usage/InfoCollectFields.h"
#include "core/util/FileUtil.h"
#include "core/util/LocalPath.h"
#include "core/util/TextUtil.h"
#include "pellora/FileInfo.h"
#include "pellora/FileInfoV3.h"
#include "pellora/FileRequestRecords.h"
#include "pellora/QiNiuUploadInfo.h"
#include "pellora/S3UploadAuthInfo.h"
#include "pellora/TQ7UploadAuthInfo.h"

#include "transfer/ProxyAttempts.h"
#include "transfer/QiNiuApi.h"
#include "transfer/S3Api.h"
#include "transfer/StoreNames.h"
#include "transfer/Tq7Api.h"
#include "transfer/TransferProgress.h"

namespace pellora {

namespace {

// A failure with one of these results, compared without regard to case, is rethrown at once
// instead of leading to the next store.
constexpr const char* kStopResults[] = {"fileSizeLimit",  "SpaceNotEnough", "folderNotExists",
                                        "GroupNotExists", "NotGroupMember", "groupDeny"};

// Gives the usage events an empty text when there is no proxy. It returns a reference, so the
// empty text has to be a lasting object and not a temporary.
const std::string& proxyText(const std::string* proxy) {
    // Never destroyed: tasks the module drains at exit or unload still read it.
    static const auto* none = new std::string;
    return proxy ? *proxy : *none;
}

}  // namespace

template <typename Record>
FileWriterBase<Record>::FileWriterBase(const Session& session, std::string groupId, std::string parentId,
                                       std::string name, std::string secureGuid, std::string localPath,
                                       IProcessCallback* progress, bool checkName)
    : session_(session),
      groupId_(std::move(groupId)),
      parentId_(std::move(parentId)),
      name_(std::move(name)),
      secureGuid_(std::move(secureGuid)),
      localPath_(std::move(localPath)),
      progress_(progress),
      checkName_(checkName) {
    // The stamp is taken before the hash, so a change made while the file is being read no longer
    // matches it and ensureUnchanged() notices. In the other order the new stamp could end up
    // beside the hash of the old content.
    int64_t size = 0;
    if (!getFileStamp(localPath_, size, modified_)) {
        size = 0;
    }
    size_ = size;
    auto* transfer = dynamic_cast<TransferProgress*>(progress_);
    if (transfer) {
        transfer->onHashBegin();
    }
    if (!isCanceled()) {
        // A large file takes long: a cancel or the kit's release stops it at once.
        sha1_ = sha1HexOfFile(localPath_, [this] { return isCanceled(); });
    }
    // Reached after a cancel too, so a hash phase that was begun is also reported as ended.
    if (transfer) {
        transfer->onHashEnd();
    }
}

template <typename Record>
FileWriterBase<Record>::~FileWriterBase() = default;

template <typename Record>
bool FileWriterBase<Record>::isCanceled() const {
    return progress_ != nullptr && progress_->isCanceled();
}

template <typename Record>
std::unique_ptr<DoviFileApi> FileWriterBase<Record>::documents() const {
    auto api = std::make_unique<DoviFileApi>();
    api->setTransfer(progress_);
    return api;
}

// Unlike documents(), this client gets no progress object, so readyToCommit() is the last point in
// this class where a cancel is looked at before the commit.
template <typename Record>
std::unique_ptr<DoviFileApi> FileWriterBase<Record>::committer() {
    return std::make_unique<DoviFileApi>();
}

template <typename Record>
Tq7StepSigner FileWriterBase<Record>::stepSigner() const {
    return documentServiceStepSigner(progress_);
}

// Compares size and modification time without hashing again. A file whose stamp cannot be read,
// for instance because it was deleted, counts as changed.
template <typename Record>
bool FileWriterBase<Record>::isFileStamp(const std::string& path, int64_t size, int64_t modified) {
    int64_t nowSize = 0;
    int64_t nowModified = 0;
    return getFileStamp(path, nowSize, nowModified) && nowSize == size && nowModified == modified;
}

template <typename Record>
void FileWriterBase<Record>::ensureUnchanged() {
    if (!isFileStamp(localPath_, size_, modified_)) {
        // Set before the throw because writeOverStores() and writeFile() read it to give up at
        // once: another store or proxy would be sent content that no longer fits sha1_.
        changed_ = true;
        throw NimbException("the file changed while it was uploaded: " + localPath_);
    }
}

// The cancel is checked first, so a cancelled upload ends quietly with false even if the file has
// changed as well.
template <typename Record>
bool FileWriterBase<Record>::readyToCommit() {
    if (isCanceled()) {
        return false;
    }
    ensureUnchanged();
    return true;
}

// The order is the order of the attempts. With the server drive there is one entry, so its first
// failure is final. These are only the stores asked for; write() acts on the store the service
// answers with.
template <typename Record>
void FileWriterBase<Record>::requestStoreList(std::vector<std::string>& out) const {
    out.clear();
    if (NimbConfig::instance().isDoviServerDrive()) {
        out.emplace_back(store::kS3);
    } else {
        out.emplace_back(store::kBigTq7OrTq7);
        out.emplace_back(store::kQiNiu);
    }
}

template <typename Record>
bool FileWriterBase<Record>::isStoreFallbackAllowed(const char* result) const {
    if (result == nullptr) {
        return true;
    }
    for (const char* stop : kStopResults) {
        if (equalsNoCase(result, stop)) {
            return false;
        }
    }
    return true;
}

template <typename Record>
Record FileWriterBase<Record>::writeFile() {
    Record out;
    try {
        // An empty hash without a cancel means the file could not be read. After a cancel it is
        // expected, and writeOverStores() checks for the cancel before it sends any request.
        if (sha1_.empty() && !isCanceled()) {
            throw NimbException("cannot read the file to upload: " + localPath_);
        }
        int r = writeOverStores(out, nullptr);
        if (r == 1) {
            collectWriteFileSuccess(localPath_);
        } else {
            collectWriteFileFailByCode(localPath_, r);
        }
        // A cancel gives the caller an empty record and no exception, so a normal return alone
        // does not prove that the file was committed.
        return r == 1 ? out : Record();
    } catch (const NimbException& e) {
        // The proxies are tried only after the direct round failed with an exception. If they end
        // with a code other than 1 or -2, the code falls through and rethrows the first, direct
        // failure.
        if (shouldTryThroughProxies(e) && !changed_) {
            Record viaProxy;
            const int r = writeThroughProxy(viaProxy);
            if (r == 1) {
                collectWriteFileSuccess(localPath_);
                return viaProxy;
            }
            if (r == -2) {
                collectWriteFileFailByCode(localPath_, -2);
                return Record();
            }
        }
        collectWriteFileFail(localPath_, e);
        throw;
    } catch (const std::exception& e) {
        collectReaderWriterThrowable("writeFile", e);
        throw;
    }
}

template <typename Record>
int FileWriterBase<Record>::writeOverStores(Record& out, const std::string* proxy) {
    std::vector<std::string> stores;
    requestStoreList(stores);
    // write() covers the commit as well, so a failed commit can also lead to the next store. With
    // two stores, a failure at i = 0 moves on if its result allows it; at i = 1, last is true (1 +
    // 1 == 2) and the failure is rethrown. A false from write() is a cancel and ends the loop.
    for (size_t i = 0; i < stores.size(); ++i) {
        if (isCanceled()) {
            return -2;
        }
        try {
            return write(out, stores[i], proxy) ? 1 : -2;
        } catch (const NimbException& e) {
            const bool last = i + 1 == stores.size();
            if (changed_ || last || !isStoreFallbackAllowed(e.getResult())) {
                throw;
            }
        }
    }
    // Reached only when the store list is empty, since the last store either returns or throws.
    return -1;
}

// Each proxy attempt starts again from the first store, whichever store failed before.
template <typename Record>
int FileWriterBase<Record>::writeThroughProxy(Record& out) {
    return attemptThroughProxies(
        [this, &out](const std::string* proxy) { return writeOverStores(out, proxy); });
}

template <typename Record>
UnivUploadAuthInfo FileWriterBase<Record>::requestUploadAuth(const std::string& type,
                                                             const std::string& store,
                                                             const std::string* proxy) {
    const int64_t start = clockReadingMs();
    UnivUploadRequest request;
    request.store = store;
    // An empty group id is sent as null, not as an empty text, while the parent id is passed as it
    // is.
    request.groupid = groupId_.empty() ? nullptr : groupId_.c_str();
    request.parentid = parentId_.c_str();
    request.name = name_;
    request.sha1 = sha1_;
    request.size = size_;
    request.type = type;
    // Asks the service whether it holds the content already; the answer comes back as auth.exist,
    // which lets write() skip the upload.
    request.check_exist = true;
    request.checkname = checkName_;
    try {
        UnivUploadAuthInfo auth = documents()->requestUnivUploadSync(session_, request);
        collectUploadRequestSuccess(localPath_, proxyText(proxy), start);
        return auth;
    } catch (const NimbException& e) {
        collectUploadRequestFail(localPath_, proxyText(proxy), start, e);
        throw;
    }
}

// Times one upload and records its outcome. storeUrl is read only after upload() has failed, so a
// caller may fill the string it refers to from inside upload().
template <typename Record>
void FileWriterBase<Record>::storeRow(const std::string& store, bool resumed, const std::string& storeUrl,
                                      const std::string* proxy, const std::function<void()>& upload) {
    const int64_t start = clockReadingMs();
    try {
        upload();
        collectUploadFileSuccess(localPath_, proxyText(proxy), start, store, resumed);
    } catch (const NimbException& e) {
        collectUploadFileFail(localPath_, proxyText(proxy), start, store, resumed, e, storeUrl);
        throw;
    }
}

template <typename Record>
std::string FileWriterBase<Record>::uploadTq7(const UnivUploadAuthInfo& auth, const std::string* proxy) {
    const TQ7UploadAuthInfo info = auth.getTQ7UploadAuthInfo();
    std::string name;
    storeRow(store::kTq7, false, info.upload_url, proxy,
             [&] { name = Tq7Api(proxy, stepSigner()).upload(info, LocalPath(localPath_), progress_); });
    // A store that does not name the object keeps it under the SHA-1 the upload was granted for.
    return name.empty() ? sha1_ : name;
}

template <typename Record>
void FileWriterBase<Record>::uploadBigTq7(const UnivUploadAuthInfo& auth, const std::string* proxy,
                                          bool resumed) {
    const TQ7UploadAuthInfo info = auth.getTQ7UploadAuthInfo();
    storeRow(store::kBigTq7, resumed, info.upload_url, proxy, [&] {
        Tq7Api(proxy, stepSigner()).uploadMultipart(session_, info, LocalPath(localPath_), sha1_, progress_);
    });
    // Runs only after the multipart upload succeeded. When it throws, the state kept for the other
    // store survives, and a fallback to that store can still use it.
    QiNiuApi::clearUploadState(sha1_);
}

template <typename Record>
std::string FileWriterBase<Record>::uploadQiNiu(const UnivUploadAuthInfo& auth, const std::string* proxy,
                                                bool resumed) {
    const QiNiuUploadInfo info = auth.getQiNiuUploadInfo();
    QiNiuUploadResult result;
    storeRow(store::kQiNiu, resumed, info.upload_url, proxy, [&] {
        result = QiNiuApi(proxy).uploadBlocks(info, LocalPath(localPath_), sha1_, progress_);
        // Comes after the blocks are up, so a failed upload here leaves the multipart state alone.
        // As it runs inside the row, a NimbException from it is recorded as a failed upload.
        Tq7Api(proxy, stepSigner()).abortMultipart(session_, sha1_);
    });
    // When the store returns no hash, the local one is committed.
    return result.sha1.empty() ? sha1_ : result.sha1;
}

template <typename Record>
std::string FileWriterBase<Record>::uploadS3(const UnivUploadAuthInfo& auth, const std::string* proxy) {
    (void)proxy;  // the S3-style store is reached directly
    const S3UploadAuthInfo info = auth.getS3UploadAuthInfo();
    return S3Api().upload(info, LocalPath(localPath_), progress_);
}

// The member templates are defined in this source file, so other sources can link only against
// these two record types. A writer for a new record type needs its own line here.
template class FileWriterBase<FileInfo>;
template class FileWriterBase<FileInfoV3>;

}  // namespace pellora
