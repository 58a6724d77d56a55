#pragma once

namespace pellora {

// What a read of the raw roaming records asks for; null fields are left out of the query.
struct RawRoamingQuery {
    const long long* sort_opversion = nullptr;
    const long long* since_opversion = nullptr;
    const long long* count = nullptr;
    const char* app_type = nullptr;
};

}  // namespace pellora
