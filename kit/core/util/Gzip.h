#pragma once

#include <cstddef>
#include <string>

namespace pellora {

enum class GunzipResult {
    kOk,        // out holds the inflated bytes; a truncated stream yields what could be inflated
    kCorrupt,   // not gzip, or corrupt; out is empty
    kTooLarge,  // the inflated form would exceed the limit; out is empty
};

// Decodes a gzip-wrapped deflate stream held in memory into out, never holding more than limit
// inflated bytes: a small body can inflate into a huge one.
GunzipResult gunzip(const std::string& compressed, std::size_t limit, std::string& out);

}  // namespace pellora
