#include "platform/UfwFirewall.h"

#include <gtest/gtest.h>

namespace pellora::detect {
namespace {

// Only an ENABLED line that is not a comment counts; the last one wins, as when the file is read
// as shell variables.
TEST(UfwFirewall, SettingsEnableUfwOnlyWithEnabledYes) {
    const struct {
        QByteArray text;
        bool enabled;
    } cases[] = {
        {"ENABLED=yes\n", true},
        {"ENABLED=no\n", false},
        {"  ENABLED = 'yes'  \r\n", true},
        {"ENABLED=YES", true},
        {"# ENABLED=yes\nENABLED=no\n", false},
        {"#ENABLED=yes\n", false},
        {"ENABLED=yes\nENABLED=no\n", false},
        {"ENABLED=no\nENABLED=yes\n", true},
        {"ENABLED=yesterday\n", false},
        {"XENABLED=yes\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UfwFirewall::isEnabled(c.text), c.enabled) << c.text.constData();
    }
}

}  // namespace
}  // namespace pellora::detect
