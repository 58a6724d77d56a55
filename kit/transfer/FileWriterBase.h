#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pellora/Session.h"
#include "pellora/UnivUploadAuthInfo.h"
#include "transfer/Tq7StepSigner.h"

namespace pellora {

class DoviFileApi;
class IProcessCallback;
class NimbException;
class QiNiuUploadResult;

// What the V1 and V3 file writers share: the file's size and SHA-1 taken once, the requested
// stores tried in order with the fallback the service allows, the repeat through the maker's HTTP
// proxies after a network failure, and the store rows that move the bytes. Record is the file
// record a commit answers (FileInfo or FileInfoV3).
//
// A writer never commits once the transfer is cancelled, and never commits a SHA-1 that no longer
// names the file: a file whose size or modification time changed since it was hashed fails.
template <typename Record>
class FileWriterBase {
public:
    virtual ~FileWriterBase();
    FileWriterBase(const FileWriterBase&) = delete;
    FileWriterBase& operator=(const FileWriterBase&) = delete;

    // The committed file's record; the empty record after a cancel. Throws what ended the upload.
    Record writeFile();
    // 1 done, -2 cancelled, -1 no store tried.
    int writeOverStores(Record& out, const std::string* proxy);
    int writeThroughProxy(Record& out);
    // One attempt through the store the service picks for the requested store text. False when it
    // stopped for a cancel before committing.
    virtual bool write(Record& out, const std::string& store, const std::string* proxy) = 0;
    // Whether a failure with this server result may go on to the next requested store.
    virtual bool isStoreFallbackAllowed(const char* result) const;
    void requestStoreList(std::vector<std::string>& out) const;

    UnivUploadAuthInfo requestUploadAuth(const std::string& type, const std::string& store,
                                         const std::string* proxy);

    const std::string& fileSha1() const { return sha1_; }
    long long fileSize() const { return size_; }

protected:
    FileWriterBase(const Session& session, std::string groupId, std::string parentId, std::string name,
                   std::string secureGuid, std::string localPath, IProcessCallback* progress, bool checkName);

    bool isCanceled() const;
    // A document client for one request of this transfer: its cancel flag stops the request.
    std::unique_ptr<DoviFileApi> documents() const;
    // The document client of a commit. A commit once sent runs to its answer: cut off, it may still
    // have been made, and the next try would make the file twice. readyToCommit looks at the cancel
    // flag before.
    static std::unique_ptr<DoviFileApi> committer();
    // The step signer of TQ7 multipart uploads: the document service, stopped by the cancel flag.
    Tq7StepSigner stepSigner() const;
    // Throws when the file is no longer the one that was hashed.
    void ensureUnchanged();
    // Whether a commit may go ahead: false after a cancel; throws when the file changed.
    bool readyToCommit();

    // The store rows. Each fires upload_file_success, or upload_file_fail and throws again.
    // "tq7": the name the store gave the object, else the file's SHA-1.
    std::string uploadTq7(const UnivUploadAuthInfo& auth, const std::string* proxy);
    void uploadBigTq7(const UnivUploadAuthInfo& auth, const std::string* proxy, bool resumed);
    // The SHA-1 to commit.
    std::string uploadQiNiu(const UnivUploadAuthInfo& auth, const std::string* proxy, bool resumed);
    // The ETag the store answered.
    std::string uploadS3(const UnivUploadAuthInfo& auth, const std::string* proxy);

    Session session_;
    long long size_ = 0;
    std::string sha1_;
    std::string groupId_;
    std::string parentId_;
    std::string name_;
    std::string secureGuid_;
    std::string localPath_;
    IProcessCallback* progress_;
    bool checkName_;

    // Runs upload as the row of store: upload_file_success after it, upload_file_fail (and the
    // failure thrown again) when it throws.
    void storeRow(const std::string& store, bool resumed, const std::string& storeUrl,
                  const std::string* proxy, const std::function<void()>& upload);

private:
    static bool isFileStamp(const std::string& path, int64_t size, int64_t modified);

    int64_t modified_ = 0;
    // The file changed under the upload: no other store or proxy may commit it either.
    bool changed_ = false;
};

}  // namespace pellora
