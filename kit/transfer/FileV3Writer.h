#pragma once

#include <string>
#include <vector>

#include "pellora/FileInfoV3.h"
#include "transfer/FileWriterBase.h"

namespace pellora {

// The V3 writer: uploads through "tq7", "bigtq7", "qn" or "s3" (not "rv") and commits with the
// V3 document service, under the name the service proposes when it proposes one.
class FileV3Writer : public FileWriterBase<FileInfoV3> {
public:
    bool write(FileInfoV3& out, const std::string& store, const std::string* proxy) override;
    // Also "SpaceFull" stops the fallback.
    bool isStoreFallbackAllowed(const char* result) const override;
    // exist: 1 when the service held the content already; storeId may be null.
    virtual FileInfoV3 commit(const std::string& store, const std::string* proxy, const std::string& sha1,
                              int exist, const char* storeId) = 0;

protected:
    FileV3Writer(const Session& session, const std::string& groupId, const std::string& parentId,
                 const std::string& name, const std::string& secureGuid, const std::string& localPath,
                 IProcessCallback* progress, std::vector<long long> labelIds,
                 std::vector<std::string> labelNames, bool checkName);

    // The commit of both concrete writers; roaming marks the usage event.
    FileInfoV3 commitV3(const std::string& store, const std::string* proxy, const std::string& sha1,
                        int exist, const char* storeId, const std::string& fileId,
                        const std::vector<std::string>& parentPath, bool roaming);

    std::vector<long long> labelIds_;
    std::vector<std::string> labelNames_;
};

// Uploads a cloud file of a group (a new file, or a new version of fileId).
class CloudFileV3Writer : public FileV3Writer {
public:
    CloudFileV3Writer(const Session& session, const std::string& groupId, const std::string& parentId,
                      const std::string& name, const std::string& secureGuid, const std::string& localPath,
                      IProcessCallback* progress, const std::vector<std::string>& parentPath,
                      const std::vector<long long>& labelIds, const std::vector<std::string>& labelNames,
                      const std::string& fileId, bool checkName);

    FileInfoV3 commit(const std::string& store, const std::string* proxy, const std::string& sha1, int exist,
                      const char* storeId) override;

private:
    std::vector<std::string> parentPath_;
    std::string fileId_;
};

// Uploads a roaming file.
class RoamingFileV3Writer : public FileV3Writer {
public:
    RoamingFileV3Writer(const Session& session, const std::string& groupId, const std::string& parentId,
                        const std::string& name, const std::string& secureGuid, const std::string& fileId,
                        const std::string& localPath, IProcessCallback* progress,
                        const std::vector<long long>& labelIds, const std::vector<std::string>& labelNames);

    FileInfoV3 commit(const std::string& store, const std::string* proxy, const std::string& sha1, int exist,
                      const char* storeId) override;

private:
    std::string fileId_;
};

}  // namespace pellora
