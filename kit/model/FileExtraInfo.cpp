/*
 * Reads three answers about a file: its details, an upload permission and its folder path. The
 * details depend on the result text, which is therefore read first. The path reader joins the
 * element names into one string and also records the id of each folder on the way.
 */
#include "pellora/FileExtraInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

namespace pellora {

FileExtraInfo::FileExtraInfo() = default;
FileExtraInfo::FileExtraInfo(const FileExtraInfo& other) = default;
FileExtraInfo& FileExtraInfo::operator=(const FileExtraInfo& other) = default;
FileExtraInfo::~FileExtraInfo() = default;

FileExtraInfo FileExtraInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    FileExtraInfo info;
    info.result = text(json, "result");
    // The result decides what else is read. Any text other than the two named here gives a record
    // with just the result set.
    if (info.result == "ok") {
        optionalNested(json, "fileinfo", info.fileinfo);
        optionalNested(json, "roaminginfo", info.roaminginfo);
    } else if (info.result == "lightlinkPasswordError") {
        info.msg = text(json, "msg");
        info.help_info = text(json, "help_info");
    }
    return info;
}

FileUploadPermission::FileUploadPermission() = default;
FileUploadPermission::FileUploadPermission(const FileUploadPermission& other) = default;
FileUploadPermission& FileUploadPermission::operator=(const FileUploadPermission& other) = default;
FileUploadPermission::~FileUploadPermission() = default;

FileUploadPermission FileUploadPermission::fromJsonObject(const JsonQtValue& json) {
    FileUploadPermission permission;
    permission.result = reading::text(json, "result");
    permission.msg = reading::text(json, "msg");
    return permission;
}

FilePath::FilePath() = default;
FilePath::FilePath(const FilePath& other) = default;
FilePath& FilePath::operator=(const FilePath& other) = default;
FilePath::~FilePath() = default;

FilePath FilePath::fromJsonObject(const JsonQtValue& json) {
    FilePath filePath;
    const JsonQtValue elements = getJsonArrayMember(json, "path");
    std::string prefix;
    for (auto it = elements.begin(); it != elements.end(); ++it) {
        const JsonQtValue element = *it;
        prefix += reading::requiredText(element, "fname");
        prefix += '\\';
        filePath.ids[prefix] = reading::text(element, "fileid");
    }
    // The last element is the file itself: its entry loses the separator the loop added.
    if (!filePath.ids.empty()) {
        std::string id = filePath.ids[prefix];
        filePath.ids.erase(prefix);
        prefix.pop_back();
        filePath.ids[prefix] = id;
    }
    // An empty "path" array leaves both the path and the ids empty.
    filePath.path = prefix;
    return filePath;
}

}  // namespace pellora
