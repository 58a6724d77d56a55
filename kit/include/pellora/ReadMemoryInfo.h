#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// The reading position the user last had in a file.
class PELLORA_EXPORT ReadMemoryInfo {
public:
    ReadMemoryInfo();
    ReadMemoryInfo(const ReadMemoryInfo& other);
    ReadMemoryInfo& operator=(const ReadMemoryInfo& other);
    ~ReadMemoryInfo();

    // The answer does not name the file, so the caller passes its id. An answer whose "mtime" is
    // not positive holds no position and gives a default record.
    static ReadMemoryInfo fromJsonObject(const JsonQtValue& json, const std::string& fileid);

    std::string fileid;
    std::string type;
    long long mtime;
    int pageindex;
    long long gcp;
    long long edit_gcp;
    double offset_x;
    double offset_y;
    double zoom;
    std::string content_type;
    std::string view_type;
    std::string device;
};

}  // namespace pellora
