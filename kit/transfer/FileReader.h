#pragma once

#include <string>

#include "pellora/UnivDownloadInfo.h"
#include "transfer/FileReaderBase.h"

namespace pellora {

// The V1 reader: asks the V1 document service where the file lies and downloads it from "tq7",
// "qn", "rv" or "s3".
class FileReader : public FileReaderBase {
public:
    // As FileReaderBase::readFile, but a read cancelled before it starts returns at once, without
    // a usage event.
    void readFile();
    int read(const std::string* proxy) override;
    virtual UnivDownloadInfo getDownloadInfo(const std::string* proxy) = 0;
    // "s3" with the drive server, else every store the reader can read.
    static std::string requestStoreList();

protected:
    using FileReaderBase::FileReaderBase;

    // The download information call wrapped in its usage events.
    UnivDownloadInfo requestDownloadInfo(const std::string* proxy,
                                         const std::function<UnivDownloadInfo(DoviFileApi&)>& call);
};

// Downloads the current version of a cloud file.
class CloudFileReader : public FileReader {
public:
    CloudFileReader(const Session& session, const std::string& fileId, const std::string& localPath,
                    IProcessCallback* progress);
    UnivDownloadInfo getDownloadInfo(const std::string* proxy) override;

private:
    std::string fileId_;
};

// Downloads one history version of a file.
class HistoryFileReader : public FileReader {
public:
    HistoryFileReader(const Session& session, const std::string& historyId, const std::string& localPath,
                      IProcessCallback* progress);
    UnivDownloadInfo getDownloadInfo(const std::string* proxy) override;

private:
    std::string historyId_;
};

}  // namespace pellora
