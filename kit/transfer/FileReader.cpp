/*
 * Finds out which store holds a file and downloads it from there. read calls the virtual
 * getDownloadInfo, picks the store's API by info.store and turns the outcome into a code for
 * FileReaderBase. The two subclasses differ in the service call they make, and both send it
 * through requestDownloadInfo, which records how the request went.
 */
#include "transfer/FileReader.h"

#include "api/dovi/DoviFileApi.h"
#include "core/config/NimbConfig.h"
#include "core/transport/NimbException.h"
#include "core/usage/InfoCollectEvents.h"
#include "core/usage/InfoCollectFields.h"
#include "pellora/QiNiuUploadInfo.h"
#include "pellora/RVDownloadInfo.h"
#include "pellora/S3UploadAuthInfo.h"
#include "pellora/TQ7UploadAuthInfo.h"
#include "transfer/QiNiuApi.h"
#include "transfer/RVApi.h"
#include "transfer/S3Api.h"
#include "transfer/StoreNames.h"
#include "transfer/Tq7Api.h"

namespace pellora {

// With the drive server S3 is the one store asked for, which leads read to its last store branch.
std::string FileReader::requestStoreList() {
    return NimbConfig::instance().isDoviServerDrive() ? store::kS3 : store::kAnyForDownload;
}

// Hides the base method and does not override it, since that one is not virtual: a call through a
// FileReaderBase pointer skips this check.
void FileReader::readFile() {
    if (isCanceled()) {
        return;
    }
    FileReaderBase::readFile();
}

UnivDownloadInfo FileReader::requestDownloadInfo(const std::string* proxy,
                                                 const std::function<UnivDownloadInfo(DoviFileApi&)>& call) {
    const int64_t start = clockReadingMs();
    const std::string proxyAddress = proxy ? *proxy : std::string();
    try {
        UnivDownloadInfo info = call(*documents());
        collectDownloadRequestSuccess(localPath_, proxyAddress, start);
        return info;
    } catch (const NimbException& e) {
        // The failure is recorded and then thrown on, because FileReaderBase::readFile decides
        // from it whether to try the proxies.
        collectDownloadRequestFail(localPath_, proxyAddress, start, e);
        throw;
    }
}

// Each proxy attempt enters here again, so the cancel flag is checked and the download information
// requested anew for each one.
int FileReader::read(const std::string* proxy) {
    if (isCanceled()) {
        return -2;
    }
    const UnivDownloadInfo info = getDownloadInfo(proxy);
    bool done = true;
    if (info.store == store::kTq7) {
        const TQ7DownloadInfo view = info.getTQ7DownloadInfo();
        done = storeRow(store::kTq7, view.url, proxy, true,
                        [&] { return Tq7Api(proxy).download(view.url, localPath_, view.sha1, progress_); });
    } else if (info.store == store::kQiNiu) {
        const QiNiuDownloadInfo view = info.getQiNiuDownloadInfo();
        done = storeRow(store::kQiNiu, view.url, proxy, true,
                        [&] { return QiNiuApi(proxy).download(view.url, localPath_, view.sha1, progress_); });
    } else if (info.store == store::kRv) {
        const RVDownloadBlocksInfo view = info.getRVDownloadLBlocksInfo();
        // This address is just for the failure event; the download itself gets the whole view. The
        // checks come first because front() on an empty vector is undefined.
        const std::string url = view.blocks.empty() || view.blocks.front().urls.empty()
                                    ? std::string()
                                    : view.blocks.front().urls.front();
        done = storeRow(store::kRv, url, proxy, true,
                        [&] { return RVApi(proxy).downloadBlocks(view, localPath_, progress_); });
    } else if (info.store == store::kS3) {
        const S3DownloadInfo view = info.getS3DownloadInfo();
        // Checked against the MD5 the service named, or the store's where it names one.
        done = S3Api().download(view.url, localPath_, progress_, view.md5);
    } else {
        throw NimbException(kUnknownStorageType);
    }
    // A store reports false when a cancel stopped it; failures leave as exceptions and never reach
    // this line.
    return done ? 1 : -2;
}

CloudFileReader::CloudFileReader(const Session& session, const std::string& fileId,
                                 const std::string& localPath, IProcessCallback* progress)
    : FileReader(session, localPath, progress), fileId_(fileId) {}

UnivDownloadInfo CloudFileReader::getDownloadInfo(const std::string* proxy) {
    // The drive server gets false here, together with the list that names S3 alone.
    const bool blocks = !NimbConfig::instance().isDoviServerDrive();
    return requestDownloadInfo(proxy, [&](DoviFileApi& api) {
        return api.getUnivDownloadInfoSync(session_, blocks, requestStoreList(), fileId_);
    });
}

HistoryFileReader::HistoryFileReader(const Session& session, const std::string& historyId,
                                     const std::string& localPath, IProcessCallback* progress)
    : FileReader(session, localPath, progress), historyId_(historyId) {}

UnivDownloadInfo HistoryFileReader::getDownloadInfo(const std::string* proxy) {
    return requestDownloadInfo(proxy, [&](DoviFileApi& api) {
        // Unlike the cloud file's request, this one passes true whichever server is in use.
        return api.getUnivHistoryDownloadInfoSync(session_, true, requestStoreList(), historyId_);
    });
}

}  // namespace pellora
