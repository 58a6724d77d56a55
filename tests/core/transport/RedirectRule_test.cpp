/*
 * Runs redirect chains through a RedirectRule and checks whether the last step may be followed.
 * The rule is built from the first request and told whether it carries credentials; each follow
 * call then resolves a location against the place reached so far and answers yes or no.
 */
#include "core/transport/RedirectRule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellora {
namespace {

TEST(RedirectRule, StaysOnHttpsAndTakesCredentialsNowhereElse) {
    // With credentials, scheme, host and port must all stay those of the first request. Host case
    // and an explicit 443 make no difference, but port 8443 does, and so does moving from http to
    // https on the same host. Without credentials another host is fine, yet a step from https down
    // to http is refused, even when the chain itself began on http.
    struct Case {
        const char* request;
        std::vector<std::string> locations;  // followed one after another
        bool credentials;
        bool followed;  // the last location
    };
    const Case cases[] = {
        {"https://a.pellora.test/x", {"/y"}, true, true},
        {"https://a.pellora.test/x", {"y?z=1"}, true, true},
        {"https://a.pellora.test/x", {"https://A.Pellora.Test:443/y"}, true, true},
        {"https://a.pellora.test/x", {"https://b.pellora.test/y"}, false, true},
        {"https://a.pellora.test/x", {"https://b.pellora.test/y"}, true, false},
        {"https://a.pellora.test/x", {"https://a.pellora.test:8443/y"}, true, false},
        {"https://a.pellora.test/x", {"//b.pellora.test/y"}, true, false},
        {"https://a.pellora.test/x", {"http://a.pellora.test/y"}, false, false},
        {"https://a.pellora.test/x", {"ftp://a.pellora.test/y"}, false, false},
        {"https://a.pellora.test/x", {"file:///etc/passwd"}, false, false},
        {"http://a.pellora.test/x", {"https://a.pellora.test/y"}, true, false},
        {"http://a.pellora.test/x", {"https://b.pellora.test/y"}, false, true},
        {"http://a.pellora.test/x", {"http://a.pellora.test/y"}, true, true},
        // A chain: each step from where the last one led, credentials judged by the first host.
        {"https://a.pellora.test/x", {"/y", "/z"}, true, true},
        {"https://a.pellora.test/x", {"https://b.pellora.test/y", "/z"}, false, true},
        {"https://a.pellora.test/x", {"https://b.pellora.test/y", "http://b.pellora.test/z"}, false, false},
        {"http://a.pellora.test/x", {"https://b.pellora.test/y", "http://c.pellora.test/z"}, false, false},
        {"https://a.pellora.test/x", {"/y", "https://b.pellora.test/z"}, true, false},
        {"https://a.pellora.test/x", {""}, true, true},
        {"https://a.pellora.test/x", {"https://"}, false, false},
    };
    for (const Case& c : cases) {
        RedirectRule rule(c.request, c.credentials);
        bool followed = true;
        std::string steps;
        for (const std::string& location : c.locations) {
            steps += " -> " + location;
            // One rule object takes the whole chain, so "/z" after a step to host b means b's
            // "/z". Each call overwrites the result, which leaves the verdict on the last
            // location.
            followed = rule.follow(location);
        }
        EXPECT_EQ(followed, c.followed) << c.request << steps << (c.credentials ? " with credentials" : "");
    }
}

}  // namespace
}  // namespace pellora
