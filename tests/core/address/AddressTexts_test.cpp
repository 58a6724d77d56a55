/*
 * Checks the two text filters for addresses and proxies against one table, where a text passes at
 * most one of them.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/address/AddressSources.h"

namespace pellora {
namespace {

using namespace std::string_literals;

TEST(AddressTexts, OnlyDottedQuadsAndTheirPortsAreTaken) {
    struct Case {
        // Carries its own length, so the rows with the s suffix keep what follows a zero byte; a
        // plain literal would be cut there and look valid.
        std::string text;
        bool address;
        bool proxy;
    };
    // A proxy needs a port from 1 to 65535 written in digits alone.
    const Case cases[] = {
        {"10.0.0.1", true, false},
        {"10.0.0.1:8080", false, true},
        {"10.0.0.1:65535", false, true},
        {"10.0.0.1:65536", false, false},
        {"10.0.0.1:0", false, false},
        {"10.0.0.1:+80", false, false},
        {"10.0.0.1:", false, false},
        {"10.0.0.03", false, false},
        {" 10.0.0.1", false, false},
        {"evil.pellora.test", false, false},
        {"evil.pellora.test:8080", false, false},
        // A zero byte ends the text for the C functions that read it later, not for the filter.
        {"10.0.0.1\0evil.pellora.test"s, false, false},
        {"10.0.0.1\0"s, false, false},
        {"10.0.0.1\0x:8080"s, false, false},
        {"10.0.0.1:80\0"s, false, false},
    };
    for (const Case& c : cases) {
        // PrintToString escapes zero bytes, so a failing row stays recognisable.
        EXPECT_EQ(isIpv4Address(c.text), c.address) << testing::PrintToString(c.text);
        EXPECT_EQ(isProxyAddress(c.text), c.proxy) << testing::PrintToString(c.text);
    }
}

}  // namespace
}  // namespace pellora
