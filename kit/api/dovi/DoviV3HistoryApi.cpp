/*
 * Lists a file's past versions and restores one of them. Both requests start from the file's path,
 * with the group sent in the query or the body, and getServer supplies the drive server's address
 * from the configuration.
 */
#include "api/dovi/DoviV3HistoryApi.h"

#include "core/config/NimbConfig.h"

namespace pellora {

// The interface's own constructors and destructor get their single definition here, next to its
// client.
IDoviV3HistoryApi::IDoviV3HistoryApi() = default;
IDoviV3HistoryApi::IDoviV3HistoryApi(const IDoviV3HistoryApi&) = default;
IDoviV3HistoryApi::~IDoviV3HistoryApi() = default;

DoviV3HistoryApi::DoviV3HistoryApi() = default;

DoviV3HistoryApi::~DoviV3HistoryApi() = default;

// The address is asked from the configuration on every call and returned by value; this class
// stores no copy.
std::string DoviV3HistoryApi::getServer() {
    return NimbConfig::instance().getDriveServer();
}

void DoviV3HistoryApi::getHistories(const Session& session, const std::string& fileId,
                                    const std::string& groupId, const long long* offset,
                                    const long long* count,
                                    std::weak_ptr<INimbCallback<std::vector<FileHistoryInfo>>> callback) {
    // The group comes before the numbers among the arguments but last in the query.
    call(&session, SignReqBuilder::kGet)
        .path("/api/v3/files")
        .segment(fileId)
        .path("/histories")
        .query("offset", offset)
        .query("count", count)
        .query("groupid", groupId)
        .submitRecords<FileHistoryInfo>(std::move(callback));
}

void DoviV3HistoryApi::recoverHistory(const Session& session, const std::string& fileId,
                                      const std::string& groupId, const std::string& historyId,
                                      std::weak_ptr<INimbCallback<FileHistoryInfo>> callback) {
    // The file and history ids appear twice, in the path and in the body, and both places must
    // carry the same values. For file 34 and history 8 the path is
    // /api/v3/files/34/histories/8/recover, with 34 and 8 repeated as fileid and historyid.
    call(&session, SignReqBuilder::kPost)
        .path("/api/v3/files")
        .segment(fileId)
        .path("/histories")
        .segment(historyId)
        .path("/recover")
        .json("fileid", fileId)
        .json("historyid", historyId)
        .json("groupid", groupId)
        .submitRecord(std::move(callback));
}

}  // namespace pellora
