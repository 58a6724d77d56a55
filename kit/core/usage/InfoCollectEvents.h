#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace pellora {

class NimbException;

// One builder per usage event: each makes the event's fields and hands them to the process-wide
// sender (NimbInfoCollectBase). Paths are sent as the MD5 of the path; startMs is a clock reading
// (clockReadingMs) taken when the step began; proxyAddress is the proxy address used, "" for none;
// store is the storage back-end's name. A builder never throws: an event that cannot be sent is
// dropped by the sender, so a usage event never fails the transfer or sign-in it reports. While
// events are switched off a builder makes none of its fields.

void collectLoginSuccess(int64_t startMs);
void collectLoginFail(int64_t startMs, const NimbException& error);

void collectUploadRequestSuccess(const std::string& path, const std::string& proxyAddress, int64_t startMs);
void collectUploadRequestFail(const std::string& path, const std::string& proxyAddress, int64_t startMs,
                              const NimbException& error);
void collectUploadFileSuccess(const std::string& path, const std::string& proxyAddress, int64_t startMs,
                              const std::string& store, bool resumed);
// storeUrl: the URL of the store that failed; only its scheme and host are sent.
void collectUploadFileFail(const std::string& path, const std::string& proxyAddress, int64_t startMs,
                           const std::string& store, bool resumed, const NimbException& error,
                           const std::string& storeUrl);
void collectUploadCommitSuccess(const std::string& fileSha1, const std::string& proxyAddress, int64_t startMs,
                                const std::string& store, bool roaming, bool exist,
                                const std::string& fileId);
void collectUploadCommitFail(const std::string& fileSha1, const std::string& proxyAddress, int64_t startMs,
                             const std::string& store, bool roaming, bool exist, const std::string& fileId,
                             const NimbException& error);

void collectDownloadRequestSuccess(const std::string& path, const std::string& proxyAddress, int64_t startMs);
void collectDownloadRequestFail(const std::string& path, const std::string& proxyAddress, int64_t startMs,
                                const NimbException& error);
// resume: the file at path held bytes before the transfer. The size sent is the file's size now.
void collectDownloadFileSuccess(const std::string& path, const std::string& proxyAddress, int64_t startMs,
                                const std::string& store, bool resume);
// downloadUrl: only its scheme and host are sent.
void collectDownloadFileFail(const std::string& path, const std::string& proxyAddress, int64_t startMs,
                             const std::string& store, bool resume, const NimbException& error,
                             const std::string& downloadUrl);
void collectDownloadVerifySuccess(const std::string& store, bool resume);
void collectDownloadVerifyFail(const std::string& store, bool resume);

void collectWriteFileSuccess(const std::string& path);
void collectWriteFileFail(const std::string& path, const std::exception& error);
// code -1 adds "upload_fail", -2 "upload_cancel", another code nothing.
void collectWriteFileFailByCode(const std::string& path, int code);
void collectReadFileSuccess(const std::string& path);
void collectReadFileFail(const std::string& path, const std::exception& error);
// code -1 adds "download_fail", -2 "download_cancel", another code nothing.
void collectReadFileFailByCode(const std::string& path, int code);
// step: "writeFile" or "readFile".
void collectReaderWriterThrowable(const std::string& step, const std::exception& error);

}  // namespace pellora
