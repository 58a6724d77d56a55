#pragma once

#include <string>
#include <vector>

namespace pellora {

// What a file search asks for. Empty texts, an empty extension list and null pointers are left out
// of the query; a non-null empty ordering text is sent.
struct FileSearchRequest {
    std::string searchname;
    // File extensions; one may not hold ','.
    std::vector<std::string> exts;
    const long long* offset = nullptr;
    const long long* count = nullptr;
    const char* orderby = nullptr;
    const char* order = nullptr;
};

}  // namespace pellora
