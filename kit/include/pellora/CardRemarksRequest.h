#pragma once

#include <string>

namespace pellora {

// What a read of a card's remarks asks for; empty texts and a null count are left out of the query.
struct CardRemarksRequest {
    std::string cardid;
    std::string filter;
    std::string id;
    const long long* count = nullptr;
};

}  // namespace pellora
