#pragma once

#include <string>
#include <vector>

#include "core/task/ApiRequest.h"
#include "transfer/Tq7StepSigner.h"

namespace pellora {

class HttpResponse;
class IProcessCallback;
class JsonQtDocument;
class LocalPath;
class Request;
class Session;
class TQ7UploadAuthInfo;

// What a failed multipart upload leaves for the next try of the same key.
struct Tq7UploadState {
    std::string objectKey;
    std::string contentType;
    std::string uploadId;
    // Part i + 1 at index i.
    std::vector<std::string> etags;
};

// Moves bytes to and from the TQ7 store with headers the document service signs: a single PUT of
// a whole file, a multipart upload in 5 MiB parts that resumes after a failure, its abort, and a
// resumable ranged download. It holds no key material: every step of a multipart upload is signed
// through its step signer.
//
// Failed multipart uploads are remembered process-wide by key (the file's SHA-1) until the key's
// upload completes, is aborted, or the store refuses it for good (a 4xx: an expired upload id).
class Tq7Api : public ApiRequest {
public:
    static constexpr int kPartSize = 5 * 1024 * 1024;

    Tq7Api();
    // proxy (not owned, may be null): an own HTTP proxy for every request of this object.
    explicit Tq7Api(const std::string* proxy);
    Tq7Api(const std::string* proxy, Tq7StepSigner signer);
    ~Tq7Api() override;

    // PUT of the whole file, streamed; the stored object's name from the answer ("" when none).
    std::string upload(const TQ7UploadAuthInfo& info, const LocalPath& path, IProcessCallback* progress);

    // Uploads the file in parts, going on after the parts a failed try of key stored (only for the
    // same object key and content type). Throws the NimbException that stopped it; the parts done
    // so far are then kept for the next try.
    void uploadMultipart(const Session& session, const TQ7UploadAuthInfo& info, const LocalPath& path,
                         const std::string& key, IProcessCallback* progress);
    // Aborts the unfinished upload of key at the store; nothing when there is none. The entry is
    // gone even when the abort fails.
    void abortMultipart(const Session& session, const std::string& key);
    // Whether a failed upload of key is waiting to be resumed.
    static bool isUploading(const std::string& key);

    // The steps, each one request. Throw NimbException on failure.
    std::string initMutiPartUpload(const TQ7UploadAuthInfo& info);
    // The part's ETag without quotes; an answer without one fails.
    std::string uploadPart(const Tq7BlockUploadInfo& step, const std::string& uploadId, int partNumber,
                           const char* bytes, int count, IProcessCallback* progress, long long offset,
                           long long fileSize);
    void completeMutipartUpload(const Tq7BlockUploadInfo& step, const std::string& uploadId,
                                const std::vector<std::string>& etags);
    void abortMutiPartUpload(const Tq7BlockUploadInfo& step);

    // The resumable ranged download (RangedDownload) with the message "TQ7 DownLoad Fail.": true once
    // the target holds the content, false after a cancel.
    bool download(const std::string& url, const std::string& localPath, const std::string& sha1,
                  IProcessCallback* progress);

private:
    void prepare(Request& request, const std::string& url) const;
    // Attempts over the URL host's candidates and the answer check.
    static void send(Request& request, HttpResponse& response, JsonQtDocument& answer);
    void uploadParts(const Session& session, const TQ7UploadAuthInfo& info, const std::string& path,
                     Tq7UploadState& state, IProcessCallback* progress, bool& atStore);

    const std::string* proxy_;
    Tq7StepSigner signer_;
};

}  // namespace pellora
