#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pellora/Session.h"

namespace pellora {

class DoviFileApi;
class IProcessCallback;

// What the V1 and V3 file readers share: one read, repeated through the maker's HTTP proxies
// after a network failure, the store rows with their usage events, and the SHA-1 check.
//
// The back-ends check the SHA-1 while the bytes are still in a part file and replace the target
// only with verified content, so a failed or cancelled download leaves the target as it was.
class FileReaderBase {
public:
    virtual ~FileReaderBase();
    FileReaderBase(const FileReaderBase&) = delete;
    FileReaderBase& operator=(const FileReaderBase&) = delete;

    // Throws the failure that ended the download; returns also after a cancel.
    void readFile();
    // 1 done, -2 cancelled.
    virtual int read(const std::string* proxy) = 0;
    // 1 done, -2 cancelled, -1 failed.
    int readThroughProxy();

protected:
    FileReaderBase(const Session& session, std::string localPath, IProcessCallback* progress);

    bool isCanceled() const;
    std::unique_ptr<DoviFileApi> documents() const;

    // Runs download as the row of store: download_file_success after it (with the verification's
    // event when expectSha1 is true), download_file_fail and the failure thrown again when it
    // throws, download_verify_fail first when the content had another SHA-1. download tells
    // whether the target now holds the content (false: the transfer stopped for a cancel); so does
    // the row, with no event after a cancel. The host's flag is not read again: once the target
    // is replaced, a cancel comes too late.
    bool storeRow(const std::string& store, const std::string& url, const std::string* proxy, bool expectSha1,
                  const std::function<bool()>& download);
    // Whether the target held bytes before the transfer.
    bool targetHadBytes() const;

    Session session_;
    std::string localPath_;
    IProcessCallback* progress_;
};

}  // namespace pellora
