#pragma once

#include <cstdint>

namespace pellora {

// CRC-32 of IEEE 802.3 (the zip and gzip checksum); 0 for a length of 0 or less.
uint32_t crc32(const char* data, int64_t length);

}  // namespace pellora
