#include "core/crypto/HmacSha1.h"

#include <gtest/gtest.h>

#include "core/crypto/Hex.h"

namespace pellora {
namespace {

// RFC 2202's cases: a short key, a text key, a key longer than the block (hashed first).
TEST(HmacSha1Test, MatchesThePublishedVectors) {
    struct Case {
        std::string key;
        std::string data;
        const char* hex;
    };
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(toHex(hmacSha1(c.key, c.data)), c.hex);
    }
}

}  // namespace
}  // namespace pellora
