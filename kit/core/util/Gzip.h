#pragma once

#include <string>

namespace pellora {

// Decodes a gzip-wrapped deflate stream held in memory. "" when the data is not gzip or is
// corrupt; a truncated stream yields what could be inflated so far.
std::string gunzip(const std::string& compressed);

}  // namespace pellora
