/*
 * Downloads a group's file in two steps: a V3 document service call tells which store holds the
 * content and at what URL, then that store's client fetches it to the local path. read() drives
 * both steps and leaves the first to getDownloadInfo(), where the concrete readers differ only in
 * the service call they make. Both run that call through requestDownloadInfo(), which times it and
 * records how it ended. A cancel comes back as the code -2, a failure as an exception.
 */
#include "transfer/FileV3Reader.h"

#include "api/dovi/DoviFileApi.h"
#include "core/transport/NimbException.h"
#include "core/usage/InfoCollectEvents.h"
#include "core/usage/InfoCollectFields.h"
#include "transfer/QiNiuApi.h"
#include "transfer/S3Api.h"
#include "transfer/StoreNames.h"
#include "transfer/Tq7Api.h"

namespace pellora {

FileV3Reader::FileV3Reader(const Session& session, const std::string& fileId, const std::string& localPath,
                           const std::string& groupId, IProcessCallback* progress)
    : FileReaderBase(session, localPath, progress), fileId_(fileId), groupId_(groupId) {}

// Only a NimbException is recorded as a failed request, and it is rethrown unchanged so that the
// caller still sees it. The proxy goes into the usage events alone: the service call does not get
// it, and null is recorded as an empty text.
DownloadInfo FileV3Reader::requestDownloadInfo(const std::string* proxy,
                                               const std::function<DownloadInfo(DoviFileApi&)>& call) {
    const int64_t start = clockReadingMs();
    const std::string proxyAddress = proxy ? *proxy : std::string();
    try {
        DownloadInfo info = call(*documents());
        collectDownloadRequestSuccess(localPath_, proxyAddress, start);
        return info;
    } catch (const NimbException& e) {
        collectDownloadRequestFail(localPath_, proxyAddress, start, e);
        throw;
    }
}

int FileV3Reader::read(const std::string* proxy) {
    if (isCanceled()) {
        return -2;
    }
    const DownloadInfo info = getDownloadInfo(proxy);
    bool done = true;
    if (info.store == store::kTq7) {
        done = storeRow(store::kTq7, info.url, proxy, true,
                        [&] { return Tq7Api(proxy).download(info.url, localPath_, info.sha1, progress_); });
    } else if (info.store == store::kQiNiu) {
        done = storeRow(store::kQiNiu, info.url, proxy, true,
                        [&] { return QiNiuApi(proxy).download(info.url, localPath_, info.sha1, progress_); });
    } else if (info.store == store::kS3) {
        // S3Api is built without the proxy, and its argument order differs from the other two: the
        // progress object comes before the SHA-1.
        done = storeRow(store::kS3, info.url, proxy, true,
                        [&] { return S3Api().downloadWithSha1(info.url, localPath_, progress_, info.sha1); });
    } else {
        throw NimbException(kUnknownStorageType);
    }
    return done ? 1 : -2;
}

CloudFileV3Reader::CloudFileV3Reader(const Session& session, const std::string& fileId,
                                     const std::string& localPath, const std::string& groupId,
                                     IProcessCallback* progress)
    : FileV3Reader(session, fileId, localPath, groupId, progress) {}

DownloadInfo CloudFileV3Reader::getDownloadInfo(const std::string* proxy) {
    return requestDownloadInfo(proxy, [&](DoviFileApi& api) {
        return api.getDownloadInfoV3Sync(session_, groupId_, fileId_, false, nullptr);
    });
}

HistoryFileV3Reader::HistoryFileV3Reader(const Session& session, const std::string& fileId,
                                         const std::string& historyId, const std::string& localPath,
                                         const std::string& groupId, IProcessCallback* progress)
    : FileV3Reader(session, fileId, localPath, groupId, progress), historyId_(historyId) {}

DownloadInfo HistoryFileV3Reader::getDownloadInfo(const std::string* proxy) {
    return requestDownloadInfo(proxy, [&](DoviFileApi& api) {
        // The file id comes before the group id here, the reverse of the call for the current
        // version. All three ids are strings, so a swap would still compile.
        return api.getHistoryDownloadInfoV3Sync(session_, fileId_, groupId_, historyId_, false, nullptr);
    });
}

}  // namespace pellora
