#pragma once

#include <string>
#include <vector>

namespace pellora {

// What a search of the roaming records asks for. Empty texts, an empty extension list and null
// pointers are left out of the query; a non-null empty application type is sent.
struct RoamingSearchRequest {
    std::string name;
    // File extensions; one may not hold ','.
    std::vector<std::string> exts;
    const long long* offset = nullptr;
    const long long* count = nullptr;
    const long long* sort_time = nullptr;
    const char* app_type = nullptr;
};

}  // namespace pellora
