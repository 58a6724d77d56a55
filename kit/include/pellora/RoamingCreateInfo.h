#pragma once

#include <string>

namespace pellora {

// A new roaming record. Null pointers are left out of the request; a non-null empty text is sent.
// Empty std::string values are left out as well.
struct RoamingCreateInfo {
    const char* fileid = nullptr;
    std::string name;
    std::string app_type;
    std::string operation;
    std::string current_device_id;
    std::string current_device_type;
    std::string current_device_name;
    long long size = 0;
    std::string status;
    const char* groupid = nullptr;
    const char* parentid = nullptr;
    // The file's creation time.
    const long long* file_ctime = nullptr;
    const char* path = nullptr;
    const char* summary = nullptr;
    const char* external = nullptr;
    bool is_third_party = false;
    const char* location = nullptr;
};

}  // namespace pellora
