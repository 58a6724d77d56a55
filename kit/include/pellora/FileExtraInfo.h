#pragma once

#include <map>
#include <string>

#include "pellora/Export.h"
#include "pellora/FileInfo.h"
#include "pellora/RoamingInfo.h"

namespace pellora {

class JsonQtValue;

// A file with its roaming record, or why a share-link password was refused.
class PELLORA_EXPORT FileExtraInfo {
public:
    FileExtraInfo();
    FileExtraInfo(const FileExtraInfo& other);
    FileExtraInfo& operator=(const FileExtraInfo& other);
    ~FileExtraInfo();

    static FileExtraInfo fromJsonObject(const JsonQtValue& json);

    std::string result;
    FileInfo fileinfo;        // only when result is "ok"
    RoamingInfo roaminginfo;  // only when result is "ok"
    std::string msg;          // only when result is "lightlinkPasswordError"
    std::string help_info;    // only when result is "lightlinkPasswordError"
};

// Whether an upload may go ahead.
class PELLORA_EXPORT FileUploadPermission {
public:
    FileUploadPermission();
    FileUploadPermission(const FileUploadPermission& other);
    FileUploadPermission& operator=(const FileUploadPermission& other);
    ~FileUploadPermission();

    static FileUploadPermission fromJsonObject(const JsonQtValue& json);

    std::string result;
    std::string msg;
};

// Where a file sits: its folder names from the root, and the id of every step on the way.
class PELLORA_EXPORT FilePath {
public:
    FilePath();
    FilePath(const FilePath& other);
    FilePath& operator=(const FilePath& other);
    ~FilePath();

    static FilePath fromJsonObject(const JsonQtValue& json);

    // The names joined by backslashes, as the service's clients show them.
    std::string path;
    // Every folder prefix (with its trailing backslash) and the whole path, to the id that ends it.
    std::map<std::string, std::string> ids;
};

}  // namespace pellora
