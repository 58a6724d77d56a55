// The document service's redirect path carries the session id in the clear, and a light link's
// access code travels in the query; the request dump must show neither.
#include <gtest/gtest.h>

#include <vector>

#include "support/MaskingTables.h"

namespace pellora {
namespace {

TEST(RedirectMaskingTest, TheSessionIdOfTheRedirectPathIsMasked) {
    test::expectMasked({
        {"https://d.test/api/users/redirect/9f3ab2", "https://d.test/api/users/redirect/######"},
        {"https://d.test/API/Users/Redirect/s%2f1?x=1", "https://d.test/API/Users/Redirect/#####?x=1"},
        {"https://d.test/api/users/redirect/", "https://d.test/api/users/redirect/"},
        {"https://d.test/api/links/l-1?chkcode=k3%20y9", "https://d.test/api/links/l-1?chkcode=#######"},
        // Paths that only resemble it stay.
        {"https://d.test/api/users/31/roamingswitch", "https://d.test/api/users/31/roamingswitch"},
        {"https://d.test/api/users/redirects/9f3ab2", "https://d.test/api/users/redirects/9f3ab2"},
    });
}

TEST(RedirectMaskingTest, TheDumpShowsNeitherInItsUrlLine) {
    const std::vector<test::DumpedUrl> rows = {
        {711, "https://d.test/api/users/redirect/9f3ab2c4",
         "url:https://d.test/api/users/redirect/########\n"},
        {712, "https://d.test/api/links/l-1?chkcode=k3y9", "url:https://d.test/api/links/l-1?chkcode=####\n"},
    };
    test::expectDumpedUrlLines("POST", rows);
}

}  // namespace
}  // namespace pellora
