#pragma once

#include <string>
#include <vector>

#include "pellora/FileInfo.h"
#include "transfer/FileWriterBase.h"

namespace pellora {

class S3UploadAuthInfo;

// The V1 writer: uploads through "tq7", "bigtq7", "qn", "rv" or "s3" and commits with the V1
// document service; the commit itself is the concrete writer's.
class FileWriter : public FileWriterBase<FileInfo> {
public:
    bool write(FileInfo& out, const std::string& store, const std::string* proxy) override;
    // Uploads and commits; false when it stopped for a cancel before the commit.
    virtual bool uploadS3(FileInfo& out, const S3UploadAuthInfo& info) = 0;
    // storid, fileMeta and commitMetas may be null.
    virtual FileInfo commit(const std::string& store, const std::string* proxy, const std::string& sha1,
                            const char* storid, const char* fileMeta,
                            const std::vector<std::string>* commitMetas) = 0;

protected:
    using FileWriterBase<FileInfo>::FileWriterBase;

private:
    bool writeRv(FileInfo& out, const std::string* proxy);
};

// Uploads a new version of a roaming file.
class RoamingFileWriter : public FileWriter {
public:
    RoamingFileWriter(const Session& session, const std::string& groupId, const std::string& parentId,
                      const std::string& name, const std::string& secureGuid, const std::string& fileId,
                      const std::string& localPath, IProcessCallback* progress);

    bool uploadS3(FileInfo& out, const S3UploadAuthInfo& info) override;
    FileInfo commit(const std::string& store, const std::string* proxy, const std::string& sha1,
                    const char* storid, const char* fileMeta,
                    const std::vector<std::string>* commitMetas) override;

private:
    std::string fileId_;
};

}  // namespace pellora
