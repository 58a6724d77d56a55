// A shared link's access code and share id let anybody read the link; the request dump must not
// show them.
#include <gtest/gtest.h>

#include <vector>

#include "support/MaskingTables.h"

namespace pellora {
namespace {

TEST(LinkSecretMaskingTest, AccessCodesAndShareIdsAreMasked) {
    test::expectMasked({
        {"https://d.test/api/v3/links/sid-a1?include=members&chkcode=k%203",
         "https://d.test/api/v3/links/sid-a1?include=members&chkcode=#####"},
        {"https://d.test/api/v3/links/sid%20a1/public_info?sid=sid%20a1",
         "https://d.test/api/v3/links/########/public_info?sid=########"},
        {"https://d.test/API/V3/Links/S1/Public_Info", "https://d.test/API/V3/Links/##/Public_Info"},
        {R"({"link":{"sid":"sid-a1","chkcode":"k3"}})", R"({"link":{"sid":"######","chkcode":"##"}})"},
        // Other link paths and names that merely contain the word stay.
        {"https://d.test/api/v3/links/sid-a1/members/31", "https://d.test/api/v3/links/sid-a1/members/31"},
        {"https://d.test/api/v3/links/create_info", "https://d.test/api/v3/links/create_info"},
        {"https://d.test/x?sidebar=t&jov_sid=j", "https://d.test/x?sidebar=t&jov_sid=#"},
    });
}

// The dump's "url:" line of the two requests that carry them.
TEST(LinkSecretMaskingTest, TheDumpShowsNeitherInItsUrlLine) {
    const std::vector<test::DumpedUrl> rows = {
        {701, "https://d.test/api/v3/links/sid-a1?chkcode=k3y9",
         "url:https://d.test/api/v3/links/sid-a1?chkcode=####\n"},
        {702, "https://d.test/api/v3/links/sid-b2/public_info?sid=sid-b2",
         "url:https://d.test/api/v3/links/######/public_info?sid=######\n"},
    };
    test::expectDumpedUrlLines("GET", rows);
}

}  // namespace
}  // namespace pellora
