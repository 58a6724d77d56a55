/*
 * Feeds hand-built nft JSON to NftablesFirewall::stateOfRuleset() and compares the number it
 * returns: 1 when an input filter chain of family inet, ip or ip6 drops by policy, 0 when a
 * readable rule set has no such chain, -1 when the text is no rule set. chain() builds one entry,
 * and ruleset() puts the joined entries behind the metainfo.
 */
#include "platform/NftablesFirewall.h"

#include <gtest/gtest.h>

namespace pellora::detect {
namespace {

QByteArray ruleset(const QByteArray& entries) {
    return R"({"nftables": [{"metainfo": {"version": "1.0.6", "json_schema_version": 1}})" + entries + "]}";
}

// The text starts with a comma because the metainfo entry precedes it in the array. Results can
// therefore be joined with +, and ruleset("") stays valid JSON.
QByteArray chain(const char* family, const char* type, const char* hook, const char* policy) {
    return QByteArray(R"(, {"chain": {"family": ")") + family +
           R"(", "table": "t", "name": "c", "handle": 1, "type": ")" + type + R"(", "hook": ")" + hook +
           R"(", "prio": 0, "policy": ")" + policy + R"("}})";
}

TEST(NftablesFirewall, OnlyAnInputFilterChainThatDropsByPolicyIsOn) {
    const struct {
        QByteArray json;
        int state;
    } cases[] = {
        {ruleset(""), 0},
        {ruleset(chain("inet", "filter", "input", "drop")), 1},
        {ruleset(chain("ip", "filter", "input", "drop")), 1},
        {ruleset(chain("ip6", "filter", "input", "drop")), 1},
        {ruleset(chain("inet", "filter", "input", "accept")), 0},
        {ruleset(chain("inet", "filter", "output", "drop")), 0},
        {ruleset(chain("inet", "filter", "forward", "drop")), 0},
        {ruleset(chain("bridge", "filter", "input", "drop")), 0},
        {ruleset(chain("inet", "filter", "output", "drop") + chain("ip", "filter", "input", "drop")), 1},
        {"", -1},
        {"Error: Could not process rule", -1},
        {R"({"other": []})", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NftablesFirewall::stateOfRuleset(c.json), c.state) << c.json.constData();
    }
}

}  // namespace
}  // namespace pellora::detect
