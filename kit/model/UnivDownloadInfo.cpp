/*
 * Keeps a download authorisation in a store-neutral form: the store name, the url and the whole
 * object as JSON text. The typed getters parse that text again on each call, so the store's own
 * fields are checked only when asked for. DownloadInfo is the strict alternative that reads its
 * fields at once.
 */
#include "pellora/UnivDownloadInfo.h"

#include "model/RecordReading.h"
#include "model/StoreView.h"

namespace pellora {

using namespace reading;

UnivDownloadInfo::UnivDownloadInfo() = default;
UnivDownloadInfo::UnivDownloadInfo(const UnivDownloadInfo& other) = default;
UnivDownloadInfo& UnivDownloadInfo::operator=(const UnivDownloadInfo& other) = default;
UnivDownloadInfo::~UnivDownloadInfo() = default;

UnivDownloadInfo UnivDownloadInfo::fromJsonObject(const JsonQtValue& json) {
    UnivDownloadInfo info;
    info.downloadinfo = json.toJsonString();
    info.store = requiredText(json, "store");
    info.url = text(json, "url");
    return info;
}

UnivDownloadInfo UnivDownloadInfo::fromJsonObject(const JsonQtValue& json, const std::string& store) {
    const JsonQtValue object = getJsonMember(json, "fileinfo");
    // A store named in the object wins over the argument: with "a" inside and "b" passed, the
    // record says "a". The check is needed because the one-argument parser requires "store" and
    // would fail without it.
    if (!getJsonMemberOrNull(object, "store").isNull()) {
        return fromJsonObject(object);
    }
    UnivDownloadInfo info;
    info.store = store;
    info.downloadinfo = object.toJsonString();
    info.url = text(object, "url");
    return info;
}

// None of these getters looks at store; the caller must pick the one that matches it, and a
// mismatch that fails to parse throws NimbException.
S3DownloadInfo UnivDownloadInfo::getS3DownloadInfo() const {
    return readStoreView(downloadinfo, &S3DownloadInfo::fromJsonObject);
}

TQ7DownloadInfo UnivDownloadInfo::getTQ7DownloadInfo() const {
    return readStoreView(downloadinfo, &TQ7DownloadInfo::fromJsonObject);
}

QiNiuDownloadInfo UnivDownloadInfo::getQiNiuDownloadInfo() const {
    return readStoreView(downloadinfo, &QiNiuDownloadInfo::fromJsonObject);
}

RVDownloadBlocksInfo UnivDownloadInfo::getRVDownloadLBlocksInfo() const {
    return readStoreView(downloadinfo, &RVDownloadBlocksInfo::fromJsonObject);
}

DownloadInfo::DownloadInfo() = default;
DownloadInfo::DownloadInfo(const DownloadInfo& other) = default;
DownloadInfo& DownloadInfo::operator=(const DownloadInfo& other) = default;
DownloadInfo::~DownloadInfo() = default;

DownloadInfo DownloadInfo::fromJsonObject(const JsonQtValue& json) {
    const JsonQtValue file = getJsonMember(json, "fileinfo");
    DownloadInfo info;
    info.url = requiredText(file, "url");
    info.sha1 = requiredText(file, "sha1");
    info.store = requiredText(file, "store");
    return info;
}

}  // namespace pellora
