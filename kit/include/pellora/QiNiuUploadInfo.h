#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// Credentials for a QiNiu upload.
class PELLORA_EXPORT QiNiuUploadInfo {
public:
    QiNiuUploadInfo();
    QiNiuUploadInfo(const QiNiuUploadInfo& other);
    QiNiuUploadInfo& operator=(const QiNiuUploadInfo& other);
    ~QiNiuUploadInfo();

    // Every field is optional, so this never fails.
    static QiNiuUploadInfo fromJson(const JsonQtValue& json);

    std::string token;
    std::string upload_url;
    long long expires;
};

// Where to download an object of the QiNiu store.
class PELLORA_EXPORT QiNiuDownloadInfo {
public:
    QiNiuDownloadInfo();
    QiNiuDownloadInfo(const QiNiuDownloadInfo& other);
    QiNiuDownloadInfo& operator=(const QiNiuDownloadInfo& other);
    ~QiNiuDownloadInfo();

    static QiNiuDownloadInfo fromJsonObject(const JsonQtValue& json);

    std::string url;
    std::string sha1;
};

// QiNiu's answer to making the file out of its blocks.
class PELLORA_EXPORT QiNiuUploadResult {
public:
    QiNiuUploadResult();
    QiNiuUploadResult(const QiNiuUploadResult& other);
    QiNiuUploadResult& operator=(const QiNiuUploadResult& other);
    ~QiNiuUploadResult();

    static QiNiuUploadResult fromJson(const JsonQtValue& json);

    std::string hash;
    std::string sha1;
};

// QiNiu's answer to making one block.
class PELLORA_EXPORT CreateBlockResponse {
public:
    CreateBlockResponse();
    CreateBlockResponse(const CreateBlockResponse& other);
    CreateBlockResponse& operator=(const CreateBlockResponse& other);
    ~CreateBlockResponse();

    static CreateBlockResponse fromJson(const JsonQtValue& json);

    std::string ctx;
    std::string host;
    long long crc32;
    std::string checksum;
    int offset;
};

// What a QiNiu upload has done so far, kept between attempts so a retry resumes.
class PELLORA_EXPORT QiNiuUploadState {
public:
    QiNiuUploadState();
    QiNiuUploadState(const QiNiuUploadState& other);
    QiNiuUploadState& operator=(const QiNiuUploadState& other);
    ~QiNiuUploadState();

    int ctxsSize() const;
    // The block contexts in order, joined by ",".
    std::string getCtxs() const;
    void addCtxs(std::string ctx);

    long long offset;  // bytes of the file already uploaded
    std::string last_ctx;
    std::string upload_host;
    std::vector<std::string> ctxs;
};

}  // namespace pellora
