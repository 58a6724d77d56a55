/*
 * Holds the data for uploading to and downloading from Qiniu storage. Separate records cover the
 * upload grant, the download address, the result of an upload and the answer for one created
 * block. QiNiuUploadState keeps the progress of a block upload: block contexts are added one at a
 * time and later joined into a single text.
 */
#include "pellora/QiNiuUploadInfo.h"

#include <cstddef>
#include <utility>

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

QiNiuUploadInfo::QiNiuUploadInfo() : expires(0) {}
QiNiuUploadInfo::QiNiuUploadInfo(const QiNiuUploadInfo& other) = default;
QiNiuUploadInfo& QiNiuUploadInfo::operator=(const QiNiuUploadInfo& other) = default;
QiNiuUploadInfo::~QiNiuUploadInfo() = default;

QiNiuUploadInfo QiNiuUploadInfo::fromJson(const JsonQtValue& json) {
    QiNiuUploadInfo info;
    // Token and address have no required reader, unlike the download and result records below, so
    // a missing one arrives as empty text and must be checked before use.
    info.token = text(json, "token");
    info.upload_url = text(json, "upload_url");
    info.expires = int64Or(json, "expires");
    return info;
}

QiNiuDownloadInfo::QiNiuDownloadInfo() = default;
QiNiuDownloadInfo::QiNiuDownloadInfo(const QiNiuDownloadInfo& other) = default;
QiNiuDownloadInfo& QiNiuDownloadInfo::operator=(const QiNiuDownloadInfo& other) = default;
QiNiuDownloadInfo::~QiNiuDownloadInfo() = default;

QiNiuDownloadInfo QiNiuDownloadInfo::fromJsonObject(const JsonQtValue& json) {
    QiNiuDownloadInfo info;
    info.url = requiredText(json, "url");
    info.sha1 = requiredText(json, "sha1");
    return info;
}

QiNiuUploadResult::QiNiuUploadResult() = default;
QiNiuUploadResult::QiNiuUploadResult(const QiNiuUploadResult& other) = default;
QiNiuUploadResult& QiNiuUploadResult::operator=(const QiNiuUploadResult& other) = default;
QiNiuUploadResult::~QiNiuUploadResult() = default;

QiNiuUploadResult QiNiuUploadResult::fromJson(const JsonQtValue& json) {
    QiNiuUploadResult result;
    result.hash = requiredText(json, "hash");
    result.sha1 = requiredText(json, "sha1");
    return result;
}

CreateBlockResponse::CreateBlockResponse() : crc32(0), offset(0) {}
CreateBlockResponse::CreateBlockResponse(const CreateBlockResponse& other) = default;
CreateBlockResponse& CreateBlockResponse::operator=(const CreateBlockResponse& other) = default;
CreateBlockResponse::~CreateBlockResponse() = default;

CreateBlockResponse CreateBlockResponse::fromJson(const JsonQtValue& json) {
    CreateBlockResponse block;
    block.ctx = requiredText(json, "ctx");
    block.host = requiredText(json, "host");
    // An unsigned CRC-32 can reach 4294967295, which is more than a 32-bit signed int can hold, so
    // it is read as a 64-bit number.
    block.crc32 = requiredInt64(json, "crc32");
    block.checksum = requiredText(json, "checksum");
    // The only field of this answer that is read with a fallback.
    block.offset = intOr(json, "offset");
    return block;
}

QiNiuUploadState::QiNiuUploadState() : offset(0) {}
QiNiuUploadState::QiNiuUploadState(const QiNiuUploadState& other) = default;
QiNiuUploadState& QiNiuUploadState::operator=(const QiNiuUploadState& other) = default;
QiNiuUploadState::~QiNiuUploadState() = default;

// Narrows the vector's size to int, so it is exact only while the count fits an int.
int QiNiuUploadState::ctxsSize() const {
    return static_cast<int>(ctxs.size());
}

// Joins the contexts in the order they were added: "a", "b" and "c" give "a,b,c", one context
// gives itself, and none gives an empty string.
std::string QiNiuUploadState::getCtxs() const {
    std::string joined;
    for (std::size_t i = 0; i < ctxs.size(); ++i) {
        // Placing the comma before each context but the first avoids a comma at either end.
        if (i > 0) {
            joined += ',';
        }
        joined += ctxs[i];
    }
    return joined;
}

// Takes the text by value and moves it in, so a caller can hand over a temporary without a copy.
// Nothing is sorted or checked for duplicates, so callers must add contexts in block order and
// once each. offset is left unchanged.
void QiNiuUploadState::addCtxs(std::string ctx) {
    ctxs.push_back(std::move(ctx));
}

}  // namespace pellora
