#pragma once

#include <string>

namespace pellora {

// What a file search asks for. Empty texts are left out of the query; the numbers and flags are
// always sent.
struct SearchFilesQueryV3 {
    std::string searchname;
    int offset = 0;
    int count = 0;
    bool nameonly = false;
    std::string sort_by;
    std::string order;
    bool include_file = false;
    bool include_folder = false;
    std::string include_exts;
};

}  // namespace pellora
