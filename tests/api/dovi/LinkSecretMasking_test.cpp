// A shared link's access code and share id let anybody read the link; the request dump must not
// show them.
#include <gtest/gtest.h>

#include <string>

#include "core/logging/DefaultDumpHandlerImpl.h"
#include "core/logging/DumpMasking.h"
#include "core/logging/LogSettings.h"
#include "core/logging/TaskLog.h"
#include "support/LogCapture.h"

namespace pellora {
namespace {

TEST(LinkSecretMaskingTest, AccessCodesAndShareIdsAreMasked) {
    const struct {
        const char* text;
        const char* masked;
    } cases[] = {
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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(maskSecrets(c.text), c.masked) << c.text;
    }
}

// The dump's "url:" line of the two requests that carry them.
TEST(LinkSecretMaskingTest, TheDumpShowsNeitherInItsUrlLine) {
    test::LogCapture log;
    setLogThreshold(0);
    const struct {
        unsigned task;
        const char* url;
        const char* line;
    } cases[] = {
        {701, "https://d.test/api/v3/links/sid-a1?chkcode=k3y9",
         "url:https://d.test/api/v3/links/sid-a1?chkcode=####\n"},
        {702, "https://d.test/api/v3/links/sid-b2/public_info?sid=sid-b2",
         "url:https://d.test/api/v3/links/######/public_info?sid=######\n"},
    };
    for (const auto& c : cases) {
        ReqResDumper::Exchange exchange;
        exchange.url = c.url;
        exchange.methodName = "GET";
        exchange.status = 200;
        exchange.success = true;
        beginTaskLog(c.task, "task_dovi", false);
        DefaultDumpHandlerImpl().dump(exchange);
        endTaskLog();
        ASSERT_TRUE(log.sync());
        const std::string block = log.blockContaining("-->task [" + std::to_string(c.task) + "]");
        EXPECT_NE(block.find(c.line), std::string::npos) << block;
    }
    setLogThreshold(1);
}

}  // namespace
}  // namespace pellora
