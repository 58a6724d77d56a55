/*
 * Runs a download with its fallback and its usage events. readFile first calls the subclass's read
 * without a proxy; if that throws a NimbException that shouldTryThroughProxies accepts,
 * readThroughProxy repeats read with proxies. Inside read, a subclass wraps each store's transfer
 * in storeRow, which times it, records the outcome and passes failures on.
 */
#include "transfer/FileReaderBase.h"

#include <cstring>
#include <exception>

#include "api/dovi/DoviFileApi.h"
#include "core/task/IProcessCallback.h"
#include "core/transport/NimbException.h"
#include "core/usage/InfoCollectEvents.h"
#include "core/usage/InfoCollectFields.h"
#include "core/util/FileUtil.h"
#include "transfer/ProxyAttempts.h"

namespace pellora {

namespace {

// storeRow recognises a wrong digest by this exact text, so it must stay equal to the message the
// stores throw; otherwise a mismatch is recorded as a plain download failure.
constexpr const char* kSha1Mismatch = "file sha1 mismatch after download file!";

}  // namespace

FileReaderBase::FileReaderBase(const Session& session, std::string localPath, IProcessCallback* progress)
    : session_(session), localPath_(std::move(localPath)), progress_(progress) {}

FileReaderBase::~FileReaderBase() = default;

bool FileReaderBase::isCanceled() const {
    return progress_ != nullptr && progress_->isCanceled();
}

std::unique_ptr<DoviFileApi> FileReaderBase::documents() const {
    auto api = std::make_unique<DoviFileApi>();
    api->setTransfer(progress_);
    return api;
}

// An empty target counts as having no bytes.
bool FileReaderBase::targetHadBytes() const {
    return getFileSize(localPath_) > 0;
}

void FileReaderBase::readFile() {
    try {
        const int r = read(nullptr);
        if (r == 1) {
            collectReadFileSuccess(localPath_);
        } else {
            // A cancel ends here as a code and not as an exception, so the caller sees a normal
            // return.
            collectReadFileFailByCode(localPath_, r);
        }
    } catch (const NimbException& e) {
        if (shouldTryThroughProxies(e)) {
            // Codes 1 and -2 settle the read. With -1 control falls through, and the first, direct
            // failure is recorded and thrown. An exception from the proxy run itself leaves
            // readFile at once, as the catch clauses beside this one do not cover it.
            const int r = readThroughProxy();
            if (r == 1) {
                collectReadFileSuccess(localPath_);
                return;
            }
            if (r == -2) {
                collectReadFileFailByCode(localPath_, -2);
                return;
            }
        }
        collectReadFileFail(localPath_, e);
        throw;
    } catch (const std::exception& e) {
        collectReaderWriterThrowable("readFile", e);
        throw;
    }
}

int FileReaderBase::readThroughProxy() {
    return attemptThroughProxies([this](const std::string* proxy) { return read(proxy); });
}

bool FileReaderBase::storeRow(const std::string& store, const std::string& url, const std::string* proxy,
                              bool expectSha1, const std::function<bool()>& download) {
    // Must be read before download runs, since a finished download replaces the target and would
    // make this true for nearly every file.
    const bool resume = targetHadBytes();
    const std::string proxyAddress = proxy ? *proxy : std::string();
    const int64_t start = clockReadingMs();
    bool replaced = false;
    try {
        replaced = download();
    } catch (const NimbException& e) {
        if (expectSha1 && std::strcmp(e.what(), kSha1Mismatch) == 0) {
            // Every byte arrived; the content was not the file's.
            collectDownloadFileSuccess(localPath_, proxyAddress, start, store, resume);
            collectDownloadVerifyFail(store, resume);
            throw;
        }
        collectDownloadFileFail(localPath_, proxyAddress, start, store, resume, e, url);
        throw;
    }
    if (!replaced) {
        return false;
    }
    collectDownloadFileSuccess(localPath_, proxyAddress, start, store, resume);
    if (expectSha1) {
        collectDownloadVerifySuccess(store, resume);
    }
    return true;
}

}  // namespace pellora
