#pragma once

#include <string>

namespace pellora {

// What a read of the user's light links asks for; null numbers and empty texts are left out of
// the query.
struct LightlinkQuery {
    const long long* offset = nullptr;
    const long long* count = nullptr;
    std::string filter;
    std::string orderby;
    std::string order;
};

}  // namespace pellora
