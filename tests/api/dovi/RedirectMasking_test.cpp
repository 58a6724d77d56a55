// The document service's redirect path carries the session id in the clear, and a light link's
// access code travels in the query; the request dump must show neither.
#include <gtest/gtest.h>

#include <string>

#include "core/logging/DefaultDumpHandlerImpl.h"
#include "core/logging/DumpMasking.h"
#include "core/logging/LogSettings.h"
#include "core/logging/TaskLog.h"
#include "support/LogCapture.h"

namespace pellora {
namespace {

TEST(RedirectMaskingTest, TheSessionIdOfTheRedirectPathIsMasked) {
    const struct {
        const char* text;
        const char* masked;
    } cases[] = {
        {"https://d.test/api/users/redirect/9f3ab2", "https://d.test/api/users/redirect/######"},
        {"https://d.test/API/Users/Redirect/s%2f1?x=1", "https://d.test/API/Users/Redirect/#####?x=1"},
        {"https://d.test/api/users/redirect/", "https://d.test/api/users/redirect/"},
        {"https://d.test/api/links/l-1?chkcode=k3%20y9", "https://d.test/api/links/l-1?chkcode=#######"},
        // Paths that only resemble it stay.
        {"https://d.test/api/users/31/roamingswitch", "https://d.test/api/users/31/roamingswitch"},
        {"https://d.test/api/users/redirects/9f3ab2", "https://d.test/api/users/redirects/9f3ab2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(maskSecrets(c.text), c.masked) << c.text;
    }
}

TEST(RedirectMaskingTest, TheDumpShowsNeitherInItsUrlLine) {
    test::LogCapture log;
    setLogThreshold(0);
    const struct {
        unsigned task;
        const char* url;
        const char* line;
    } cases[] = {
        {711, "https://d.test/api/users/redirect/9f3ab2c4",
         "url:https://d.test/api/users/redirect/########\n"},
        {712, "https://d.test/api/links/l-1?chkcode=k3y9", "url:https://d.test/api/links/l-1?chkcode=####\n"},
    };
    for (const auto& c : cases) {
        ReqResDumper::Exchange exchange;
        exchange.url = c.url;
        exchange.methodName = "POST";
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
