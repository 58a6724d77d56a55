#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// A file or folder of the document service.
class PELLORA_EXPORT FileInfo {
public:
    FileInfo();
    FileInfo(const FileInfo& other);
    FileInfo& operator=(const FileInfo& other);
    virtual ~FileInfo();

    // "result" comes from the answer itself, the other fields from its "fileinfo" member when
    // that is present and not null.
    static FileInfo fromJsonObject(const JsonQtValue& json);

    std::string result;
    std::string fsha;  // "fsha" when the object has that member, else "sha1"
    long long ctime;
    std::string parent;
    long long fsize;
    long long fver;
    std::string userid;
    std::string ftype;
    std::string fname;
    long long mtime;
    std::string groupid;
    std::string fileid;
    std::string user_nickname;
    std::string store;
    std::string storeid;
    long long remarkcount;
    std::string b64fname;
};

}  // namespace pellora
