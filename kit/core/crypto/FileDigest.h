#pragma once

#include <string>

namespace pellora {

// Lower-case hex SHA-1 of a file, read in blocks of 4096 bytes; "" when it cannot be read.
std::string sha1HexOfFile(const std::string& utf8Path);
// The same for the absolute form of the path.
std::string sha1HexOfFullPath(const std::string& utf8Path);

}  // namespace pellora
