/*
 * Checks how header names are sorted into credentials and harmless ones, and how a name is taken
 * from a raw header line. The two classifiers are not opposites: one looks for words that mark a
 * secret, the other accepts known names only. A line without a usable name yields "", which in
 * turn does not count as harmless.
 */
#include "core/util/HeaderNames.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

TEST(HeaderNames, CredentialHeadersByName) {
    // One row per word that marks a credential.
    for (const char* name : {"Authorization", "Proxy-Authorization", "Cookie", "JOV-Sid", "X-Sid", "X-Auth",
                             "X-Api-Token", "X-Client-Secret", "X-Session", "X-Upload-Signature", "X-Sign",
                             "X-Api-Key", "X-Ticket", "X-Password", "X-Credential", " jov-sid "}) {
        // The last row shows that case and outer blanks do not matter: " jov-sid " is the same
        // header as "JOV-Sid".
        EXPECT_TRUE(isCredentialHeader(name)) << name;
    }
    for (const char* name : {"Content-Type", "Range", "Device-Id", "User-Agent", "X-App-Version", "Host"}) {
        EXPECT_FALSE(isCredentialHeader(name)) << name;
    }
}

TEST(HeaderNames, HarmlessHeadersAreKnownByName) {
    for (const char* name : {"Content-Type", "content-length", "Host", "Date", "Content-MD5", "Location",
                             "User-Agent", "Device-Name", "X-Platform-Language", "x-request-id"}) {
        EXPECT_TRUE(isHarmlessHeader(name)) << name;
    }
    // Unknown names count as secret, also those that only resemble a harmless one.
    for (const char* name :
         {"X-Custom", "Authorization", "Cookie", "JOV-Sid", "Content-Type-Token", "Hos", ""}) {
        EXPECT_FALSE(isHarmlessHeader(name)) << name;
    }
}

TEST(HeaderNames, LineNameIsTheTokenBeforeTheFirstColon) {
    const std::pair<const char*, const char*> cases[] = {
        {"Host: 127.0.0.1:8443", "Host"},
        {"X-Sid:abc", "X-Sid"},
        {"JOV-Sid:", "JOV-Sid"},
        {":value", ""},
        {"no colon at all", ""},
        {"GET http://h.pellora.test:80/x HTTP/1.1", ""},
        {"CONNECT 127.0.0.1:443 HTTP/1.1", ""},
        {"HTTP/2 302", ""},
        {"Bad Name: v", ""},
    };
    for (const auto& [line, name] : cases) {
        EXPECT_EQ(headerLineName(line), name) << line;
    }
}

}  // namespace
}  // namespace pellora
