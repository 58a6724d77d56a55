#pragma once

#include <string>

#include "core/task/ApiRequest.h"

namespace pellora {

class CreateBlockResponse;
class IProcessCallback;
class LocalPath;
class QiNiuUploadInfo;
class QiNiuUploadResult;

// Uploads a file to the QiNiu store in 4 MiB blocks (make-block, each checked by its CRC-32, then
// make-file) and downloads one with the resumable ranged GET.
//
// A failed upload's progress is remembered process-wide by key (the file's SHA-1): the next upload
// of the key under the same token and upload address goes on after the last good block, on the
// host the store named for it, until the upload completes, its state is cleared, the store refuses
// it for good (a 4xx: an expired context or token), or an upload of the key under another
// authorisation forgets it.
class QiNiuApi : public ApiRequest {
public:
    static constexpr int kBlockSize = 4 * 1024 * 1024;

    QiNiuApi();
    // proxy (not owned, may be null): an own HTTP proxy for every request of this object.
    explicit QiNiuApi(const std::string* proxy);
    ~QiNiuApi() override;

    // Throws the NimbException that stopped it ("upload block failed" for a block whose CRC-32 the
    // store got wrong); the blocks made so far are then kept for the next try.
    QiNiuUploadResult uploadBlocks(const QiNiuUploadInfo& info, const LocalPath& path, const std::string& key,
                                   IProcessCallback* progress);
    CreateBlockResponse createBlock(const std::string& hostUrl, const std::string& token, long long blockSize,
                                    const char* bytes, IProcessCallback* progress, long long offset,
                                    long long fileSize);
    QiNiuUploadResult createFile(const std::string& url, const std::string& token, long long fileSize,
                                 const std::string& contexts);

    static bool isUploading(const std::string& key);
    static void clearUploadState(const std::string& key);

    // The resumable ranged download (RangedDownload) with the message "QN DownLoad Fail.": true once
    // the target holds the content, false after a cancel.
    bool download(const std::string& url, const std::string& localPath, const std::string& sha1,
                  IProcessCallback* progress);

private:
    const std::string* proxy_;
};

}  // namespace pellora
