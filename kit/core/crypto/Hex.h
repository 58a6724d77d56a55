#pragma once

#include <string>

namespace pellora {

// Two lower-case hex digits per byte; "" for null or empty data.
std::string toHex(const unsigned char* data, unsigned length);
std::string toHex(const std::string& bytes);

}  // namespace pellora
