#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// The caller's rights on a file or folder; every right is a number the service sends.
class PELLORA_EXPORT UserAcl {
public:
    UserAcl();

    static UserAcl fromJsonObject(const JsonQtValue& json);

    long long read;
    long long new_empty;
    long long upload;
    long long update;
    long long rename;
    long long move;
    long long copy;
    long long share;
    long long del;  // "delete"
    long long download;
    long long secret;
};

// The caller's rights on one root folder.
class PELLORA_EXPORT Permission {
public:
    Permission();

    static Permission fromJsonObject(const JsonQtValue& json);

    long long groupid;
    long long fileid;
    UserAcl user_acl;
};

// A label attached to a file.
class PELLORA_EXPORT Label {
public:
    Label();
    Label(const Label& other);
    Label& operator=(const Label& other);
    ~Label();

    static Label fromJsonObject(const JsonQtValue& json);

    std::string labelid;
    std::string name;
    std::string type;
    long long ctime;
};

// A file or folder of the V3 document service; ids come as numbers and are kept as their text.
class PELLORA_EXPORT FileInfoV3 {
public:
    FileInfoV3();
    FileInfoV3(const FileInfoV3& other);
    FileInfoV3& operator=(const FileInfoV3& other);
    ~FileInfoV3();

    static FileInfoV3 fromJsonObject(const JsonQtValue& json);

    std::string id;
    std::string groupid;
    std::string parentid;
    std::string fname;
    long long fsize;
    std::string ftype;
    long long ctime;
    long long mtime;
    long long store;
    long long fver;
    std::string fsha;
    std::string storeid;
    bool deleted;
    std::string secure_guid;
    // From "creator" and "modifier"; left empty when the service leaves the object out.
    long long creator_id;
    std::string creator_name;
    std::string creator_avatar;
    long long modifier_id;
    std::string modifier_name;
    std::string modifier_avatar;
    UserAcl user_acl;
    std::vector<Label> labels;
    // Search highlights from "highlight".
    std::vector<std::string> file_content;
    std::vector<std::string> file_name;
};

}  // namespace pellora
