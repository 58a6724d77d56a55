/*
 * Sends user searches, file searches and the file-search switch request to the drive server. The
 * overridden getServer supplies that server, and each request method adds its path and parameters
 * and submits the chain with its callback.
 */
#include "api/dovi/DoviV3SearchApi.h"

#include "core/config/NimbConfig.h"
#include "model/FileV3Tags.h"

namespace pellora {

IDoviV3SearchApi::IDoviV3SearchApi() = default;
IDoviV3SearchApi::IDoviV3SearchApi(const IDoviV3SearchApi&) = default;
IDoviV3SearchApi::~IDoviV3SearchApi() = default;

DoviV3SearchApi::DoviV3SearchApi() = default;

DoviV3SearchApi::~DoviV3SearchApi() = default;

// Reads the configuration on each call and keeps no copy, so a changed drive server is seen the
// next time this is asked.
std::string DoviV3SearchApi::getServer() {
    return NimbConfig::instance().getDriveServer();
}

void DoviV3SearchApi::searchUsers(const Session& session, const std::string& text, int from, int size,
                                  std::weak_ptr<INimbCallback<std::vector<SearchUserInfo>>> callback) {
    call(&session, SignReqBuilder::kGet)
        .path("/api/v3/search/users")
        .query("q", text)
        .query("from", from)
        .query("size", size)
        .submitRecords<SearchUserInfos>(std::move(callback));
}

// Each member of the query struct is forwarded under its own name, so a new search option needs
// both a struct member and a line in this chain.
void DoviV3SearchApi::searchFiles(const Session& session, const SearchFilesQueryV3& query,
                                  std::weak_ptr<INimbCallback<SearchFilesResult>> callback) {
    call(&session, SignReqBuilder::kGet)
        .path("/api/v3/search/files")
        .query("searchname", query.searchname)
        .query("offset", query.offset)
        .query("count", query.count)
        .query("nameonly", query.nameonly)
        .query("sort_by", query.sort_by)
        .query("order", query.order)
        .query("include_file", query.include_file)
        .query("include_folder", query.include_folder)
        .query("include_exts", query.include_exts)
        .submitRecord(std::move(callback));
}

void DoviV3SearchApi::switchFileSearch(const Session& session,
                                       std::weak_ptr<INimbCallback<SearchSwitchInfo>> callback) {
    // The request carries no parameter or body for a wanted state; what the caller learns comes
    // from the SearchSwitchInfo in the answer.
    call(&session, SignReqBuilder::kPut)
        .path("/api/v3/search/files/switch")
        .submitRecord(std::move(callback));
}

}  // namespace pellora
