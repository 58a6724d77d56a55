#pragma once

#include <string>
#include <vector>

namespace pellora {

// A new per-user resource, stored in the block store like a file. Empty texts are left out of the
// request, and so are the commit metas when there are none.
struct ResourceCreateInfo {
    std::string name;
    std::string type;
    std::string store;
    long long size = 0;
    std::string sha1;
    std::string storid;
    std::string file_meta;
    std::vector<std::string> commit_metas;
};

}  // namespace pellora
