// The firewall state as nft reports it: in a network namespace of the test's own, whose rule set
// the test writes, and as a user who may not read it.
#include "platform/NftablesFirewall.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "DetectTestSupport.h"
#include "Namespaces.h"
#include "PeFixtures.h"

namespace pellora::detect {
namespace {

int allProfiles(NftablesFirewall& firewall) {
    const int state = firewall.profileState(FirewallProfile::Public);
    EXPECT_EQ(firewall.profileState(FirewallProfile::Private), state);
    EXPECT_EQ(firewall.profileState(FirewallProfile::Domain), state);
    return state;
}

TEST(NftablesFirewall, ReadsTheRuleSetOfItsNetworkNamespace) {
    const struct {
        const char* rules;
        int state;
    } cases[] = {
        {"", 0},
        {"table inet filter {\n chain input { type filter hook input priority 0; policy drop; }\n}\n", 1},
        {"table ip filter {\n chain input { type filter hook input priority 0; policy accept; }\n}\n"
         "table ip6 filter {\n chain output { type filter hook output priority 0; policy drop; }\n}\n",
         0},
        {"table ip6 guard {\n chain in { type filter hook input priority 10; policy drop; }\n}\n", 1},
    };
    for (const auto& c : cases) {
        test::PrivateNetwork network;
        if (!network.isActive()) {
            GTEST_SKIP() << "no network namespace of the test's own: " << network.error().toStdString();
        }
        QTemporaryDir folder;
        if (*c.rules) {
            ASSERT_TRUE(test::writeFile(folder.filePath("rules.nft"), c.rules));
            QString output;
            ASSERT_EQ(test::runProgram("/usr/sbin/nft", {"-f", folder.filePath("rules.nft")}, &output), 0)
                << output.toStdString();
        }
        NftablesFirewall firewall;
        EXPECT_EQ(allProfiles(firewall), c.state) << c.rules;
    }
}

TEST(NftablesFirewall, ProgramThatFailsOrIsMissingMeansUnreadable) {
    for (const char* program : {"/bin/false", "/nonexistent/nft"}) {
        NftablesFirewall firewall(program);
        EXPECT_EQ(allProfiles(firewall), -1) << program;
    }
}

TEST(NftablesFirewall, UserWhoMayNotReadTheRuleSetCannotCheck) {
    if (!test::canRunUnprivileged()) {
        GTEST_SKIP() << "only root can run the check as another user";
    }
    const test::UnprivilegedRun run = test::runUnprivileged(DETECT_CHECK_TOOL, {"firewall"});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.output.section('\n', 0, 0), "-1 -1 -1");
    EXPECT_EQ(run.output.section('\n', 1, 1),
              QString::fromUtf8("send_firewall_detect_failed|无法检查防火墙状态"));
}

}  // namespace
}  // namespace pellora::detect
