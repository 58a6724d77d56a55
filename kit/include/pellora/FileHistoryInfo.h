#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// One history version of a V3 file.
class PELLORA_EXPORT FileHistoryInfo {
public:
    FileHistoryInfo();
    FileHistoryInfo(const FileHistoryInfo& other);
    FileHistoryInfo& operator=(const FileHistoryInfo& other);
    ~FileHistoryInfo();

    static FileHistoryInfo fromJsonObject(const JsonQtValue& json);
    // Appends the versions of the answer's "histories" array; anything but an array adds none.
    static void fromJsonObject(const JsonQtValue& json, std::vector<FileHistoryInfo>& out);

    std::string id;
    std::string fileid;
    std::string groupid;
    std::string parentid;
    std::string fname;
    long long fsize;
    std::string ftype;
    long long mtime;
    long long store;
    long long fver;
    std::string fsha;
    std::string storeid;
    bool deleted;
    // From "creator" and "modifier"; left empty when the service leaves the object out.
    std::string creator_id;
    std::string creator_name;
    std::string creator_avatar;
    std::string creator_corpid;
    std::string modifier_id;
    std::string modifier_name;
    std::string modifier_avatar;
    std::string modifier_corpid;
    std::string reason;
};

}  // namespace pellora
