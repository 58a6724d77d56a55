/*
 * Parses three separate search answers: a page of files, a user and a search switch. They differ
 * in strictness: the file result accepts missing members, while the other two require most of
 * theirs.
 */
#include "pellora/SearchFilesResult.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

SearchFilesResult::SearchFilesResult() : total(0), status(0) {}
SearchFilesResult::SearchFilesResult(const SearchFilesResult& other) = default;
SearchFilesResult& SearchFilesResult::operator=(const SearchFilesResult& other) = default;
SearchFilesResult::~SearchFilesResult() = default;

SearchFilesResult SearchFilesResult::fromJsonObject(const JsonQtValue& json) {
    SearchFilesResult result;
    result.status = int64Or(json, "status");
    // Taken as sent and not compared with the number of files read, so the two may differ.
    result.total = int64Or(json, "total");
    // A missing, null or non-array "files" gives an empty list without an error. A failing element
    // is not skipped, though: it ends the parse of the whole result.
    lenientList(json, "files", result.files);
    return result;
}

SearchUserInfo::SearchUserInfo() = default;
SearchUserInfo::SearchUserInfo(const SearchUserInfo& other) = default;
SearchUserInfo& SearchUserInfo::operator=(const SearchUserInfo& other) = default;
SearchUserInfo::~SearchUserInfo() = default;

SearchUserInfo SearchUserInfo::fromJsonObject(const JsonQtValue& json) {
    SearchUserInfo user;
    // Only id and corpid may be absent or numeric. A null phone or email fails the whole user.
    user.id = text(json, "id");
    user.name = requiredText(json, "name");
    user.phone = requiredText(json, "phone");
    user.email = requiredText(json, "email");
    user.avatar = requiredText(json, "avatar");
    user.corpid = text(json, "corpid");
    return user;
}

SearchSwitchInfo::SearchSwitchInfo() : ctime(0), mtime(0), etime(0), status(0) {}
SearchSwitchInfo::SearchSwitchInfo(const SearchSwitchInfo& other) = default;
SearchSwitchInfo& SearchSwitchInfo::operator=(const SearchSwitchInfo& other) = default;
SearchSwitchInfo::~SearchSwitchInfo() = default;

SearchSwitchInfo SearchSwitchInfo::fromJsonObject(const JsonQtValue& json) {
    SearchSwitchInfo info;
    info.userid = text(json, "userid");
    info.ctime = requiredInt64(json, "ctime");
    info.mtime = requiredInt64(json, "mtime");
    info.etime = requiredInt64(json, "etime");
    // Required here, whereas the status of SearchFilesResult falls back to 0.
    info.status = requiredInt64(json, "status");
    return info;
}

}  // namespace pellora
