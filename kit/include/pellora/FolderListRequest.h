#pragma once

#include <string>

namespace pellora {

// What a folder listing asks for; empty texts and null numbers are left out of the query.
struct FolderListRequest {
    std::string folderid;
    std::string filter;
    const long long* offset = nullptr;
    const long long* count = nullptr;
    std::string orderby;
    std::string order;
};

}  // namespace pellora
