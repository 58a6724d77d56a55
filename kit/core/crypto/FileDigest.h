#pragma once

#include <string>

#include "core/util/FileUtil.h"

namespace pellora {

// Lower-case hex SHA-1 of a file, read in blocks of 4096 bytes; "" when it cannot be read, and
// when stop (if set) said true before the end (readFileInChunks).
std::string sha1HexOfFile(const std::string& utf8Path, const StopQuery& stop = StopQuery());
// The same for the absolute form of the path.
std::string sha1HexOfFullPath(const std::string& utf8Path);

}  // namespace pellora
