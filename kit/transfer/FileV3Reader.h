#pragma once

#include <string>

#include "pellora/UnivDownloadInfo.h"
#include "transfer/FileReaderBase.h"

namespace pellora {

// The V3 reader: asks the V3 document service where a group's file lies and downloads it from
// "tq7", "qn" or "s3" (not "rv").
class FileV3Reader : public FileReaderBase {
public:
    int read(const std::string* proxy) override;
    virtual DownloadInfo getDownloadInfo(const std::string* proxy) = 0;

protected:
    FileV3Reader(const Session& session, const std::string& fileId, const std::string& localPath,
                 const std::string& groupId, IProcessCallback* progress);

    // The download information call wrapped in its usage events.
    DownloadInfo requestDownloadInfo(const std::string* proxy,
                                     const std::function<DownloadInfo(DoviFileApi&)>& call);

    std::string fileId_;
    std::string groupId_;
};

// Downloads the current version of a group's file.
class CloudFileV3Reader : public FileV3Reader {
public:
    CloudFileV3Reader(const Session& session, const std::string& fileId, const std::string& localPath,
                      const std::string& groupId, IProcessCallback* progress);
    DownloadInfo getDownloadInfo(const std::string* proxy) override;
};

// Downloads one history version of a group's file.
class HistoryFileV3Reader : public FileV3Reader {
public:
    HistoryFileV3Reader(const Session& session, const std::string& fileId, const std::string& historyId,
                        const std::string& localPath, const std::string& groupId, IProcessCallback* progress);
    DownloadInfo getDownloadInfo(const std::string* proxy) override;

private:
    std::string historyId_;
};

}  // namespace pellora
