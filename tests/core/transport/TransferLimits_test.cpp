/*
 * Checks how TransferLimits reads its numbers from the deployment settings: a positive whole
 * number is taken, and anything else leaves the default in place. One test feeds values in through
 * a test deployment, the other loads the deployment file from the source tree.
 */
#include "core/transport/TransferLimits.h"

#include <gtest/gtest.h>

#include "core/config/DeploymentSettings.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

TEST(TransferLimits, ReadsPositiveNumbersAndKeepsTheDefaultsOtherwise) {
    struct Case {
        const char* text;
        int64_t value;  // 0: the defaults stay
    };
    // 5000000000 does not fit in 32 bits and must survive, while twenty nines overflow even
    // int64_t and fall back to the default. "12ab" is rejected as a whole, not read as 12.
    const Case cases[] = {
        {"4096", 4096}, {"1", 1},    {"5000000000", 5000000000LL}, {"", 0}, {"0", 0},
        {"-1", 0},      {"12ab", 0}, {"99999999999999999999", 0},
    };
    for (const Case& c : cases) {
        test::TestDeployment deployment(test::TestDeployment::Entries{
            {"transport/max_memory_body", c.text}, {"transport/low_speed_seconds", c.text}});
        const TransferLimits limits = TransferLimits::fromDeployment();
        EXPECT_EQ(limits.maxMemoryBody, c.value != 0 ? c.value : TransferLimits::kDefaultMaxMemoryBody)
            << c.text;
        EXPECT_EQ(limits.lowSpeedSeconds, c.value != 0 ? c.value : TransferLimits::kDefaultLowSpeedSeconds)
            << c.text;
        // This key is never set, so its default must hold whatever the other two contain.
        EXPECT_EQ(limits.lowSpeedBytes, TransferLimits::kDefaultLowSpeedBytes) << c.text;
    }
}

TEST(TransferLimits, TheShippedExampleHoldsTheDefaults) {
    // Loading replaces the current settings for the whole process, so the old path is kept and
    // loaded again at the end.
    const std::string previous = DeploymentSettings::current()->filePath();
    DeploymentSettings::load(std::string(PELLORA_SOURCE_DIR) + "/deploy/pellora-deployment.ini");
    const TransferLimits limits = TransferLimits::fromDeployment();
    // The expected values are written out as numbers, 67108864 bytes here, so they do not move
    // along with the constants.
    EXPECT_EQ(limits.maxMemoryBody, 64LL * 1024 * 1024);
    EXPECT_EQ(limits.lowSpeedBytes, 1);
    EXPECT_EQ(limits.lowSpeedSeconds, 60);
    DeploymentSettings::load(previous);
}

}  // namespace
}  // namespace pellora
