/*
 * Compares crc32 with known CRC-32 values, among them runs of zero and of 0xFF bytes, and requires
 * 0 when there is nothing to read.
 */
#include "core/crypto/Crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace pellora {
namespace {

TEST(Crc32Test, StandardCheckValues) {
    struct Case {
        std::string data;
        uint32_t crc;
    };
    const Case cases[] = {
        {"123456789", 0xCBF43926u},
        {"a", 0xE8B7BE43u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(32, '\0'), 0x190A55ADu},
        {std::string(32, '\xff'), 0xFF6CAB0Bu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(crc32(c.data.data(), static_cast<int64_t>(c.data.size())), c.crc) << c.data;
    }
}

TEST(Crc32Test, NoBytesGiveZero) {
    EXPECT_EQ(crc32("123", 0), 0u);
    // A negative length counts as no data and must not turn into a huge unsigned size.
    EXPECT_EQ(crc32("123", -5), 0u);
    EXPECT_EQ(crc32(nullptr, 0), 0u);
}

}  // namespace
}  // namespace pellora
