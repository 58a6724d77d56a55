// Account paths carry the session enciphered; the request dump must not show it.
#include <gtest/gtest.h>

#include "support/MaskingTables.h"

namespace pellora {
namespace {

TEST(SessionPathMaskingTest, TheSegmentAfterTheSessionPathIsMasked) {
    test::expectMasked({
        {"https://a.test/api/session/AbC-_9==", "https://a.test/api/session/########"},
        {"https://a.test/api/session/AbC/detail", "https://a.test/api/session/###/detail"},
        {"https://a.test/api/session/AbC/fork?x=1", "https://a.test/api/session/###/fork?x=1"},
        {"https://a.test/api/session/redirect/AbC?cb=1", "https://a.test/api/session/redirect/###?cb=1"},
        {"https://a.test/API/Session/exchange/tok", "https://a.test/API/Session/exchange/###"},
        {"https://a.test/api/session/exchange/t%2b1%2f", "https://a.test/api/session/exchange/########"},
        {"https://a.test/api/session/", "https://a.test/api/session/"},
        {"https://a.test/api/sessions/AbC", "https://a.test/api/sessions/AbC"},
        // The sign-in ticket is a credential of its own.
        {"https://a.test/api/v3/authed/users?ssid=t", "https://a.test/api/v3/authed/users?ssid=#"},
    });
}

}  // namespace
}  // namespace pellora
