/*
 * Checks how access keys are held, masked for display and recognised in signature values. The key
 * pair is tested for plain copying, while the masking and prefix checks work on strings alone and
 * run from tables. The last test goes through the process-wide NimbConfig, so it has to put the
 * configured key back when it is done.
 */
#include "pellora/SignKeyPair.h"

#include <gtest/gtest.h>

#include "core/config/NimbConfig.h"
#include "core/sign/SignCommon.h"

namespace pellora {
namespace {

TEST(SignKeyPairTest, CopiesKeepBothStrings) {
    const SignKeyPair original("id-1", "secret-1");
    SignKeyPair copy(original);
    EXPECT_EQ(copy.getAccessId(), "id-1");
    EXPECT_EQ(copy.getSecretKey(), "secret-1");

    SignKeyPair assigned;
    EXPECT_EQ(assigned.getAccessId(), "");
    EXPECT_EQ(assigned.getSecretKey(), "");
    assigned = original;
    EXPECT_EQ(assigned.getAccessId(), "id-1");
    EXPECT_EQ(assigned.getSecretKey(), "secret-1");

    EXPECT_EQ(emptySignKeyPair.getAccessId(), "");
    EXPECT_EQ(emptySignKeyPair.getSecretKey(), "");
}

// One masking example. In each of them the expected text is as long as the value, because
// characters are replaced and never removed.
struct ConfuseCase {
    const char* value;
    char mask;
    bool keepWholeId;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ConfuseCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const ConfuseCase& c, std::ostream* out) {
    *out << '"' << c.value << '"';
}

class ConfuseSignatureTest : public ::testing::TestWithParam<ConfuseCase> {};

TEST_P(ConfuseSignatureTest, MasksAllButTheAccessId) {
    const ConfuseCase& c = GetParam();
    EXPECT_EQ(SignKeyPair::getConfuseSignature(c.value, c.mask, c.keepWholeId), c.expected) << c.value;
}

// In the 34-character value the id fills positions 6 to 16. Its last ten characters start at 7,
// which gives seven masks, ten readable characters and seventeen masks for the colon and the hash.
// Keeping the whole id moves the start to 6.
INSTANTIATE_TEST_SUITE_P(
    Values, ConfuseSignatureTest,
    ::testing::Values(
        ConfuseCase{"", '*', false, ""},
        // An id of 11 characters: its last ten stay readable, prefix and hash do not.
        ConfuseCase{"JOV-2:abcdefghijk:0123456789abcdef", '*', false, "*******bcdefghijk*****************"},
        ConfuseCase{"JOV-2:abcdefghijk:0123456789abcdef", '*', true, "******abcdefghijk*****************"},
        ConfuseCase{"JOV-2:abcdefghijk:0123456789abcdef", '#', false, "#######bcdefghijk#################"},
        // Exactly ten characters are too few to show any.
        ConfuseCase{"JOV-2:abcdefghij:0123456789abcdef", '*', false, "*********************************"},
        ConfuseCase{"JOV-2:abcdefghij:0123456789abcdef", '*', true, "*********************************"},
        // The prefix is found in any letter case and anywhere in the value.
        ConfuseCase{"jov-2:abcdefghijk:ff", '*', false, "*******bcdefghijk***"},
        ConfuseCase{"x JOV-2:abcdefghijk:ff", '*', false, "*********bcdefghijk***"},
        // A second colon at the very end is kept.
        ConfuseCase{"JOV-2:abcdefghijklm:", '*', false, "*********defghijklm:"},
        // No second colon, no prefix: nothing readable.
        ConfuseCase{"JOV-2:abcdefghijklmnop", '*', false, "**********************"},
        ConfuseCase{"JOV2:abcdefghijk:ff", '*', false, "*******************"},
        ConfuseCase{"Basic dXNlcjpwYXNz", '-', false, "------------------"}));

// The hyphen is required but nothing after it is: "Jov-" passes and "JOV" does not. Unlike the
// masking, this check wants the prefix at the very start, so a leading space is enough to fail.
TEST(SignKeyPairTest, MaybeJovSignedLooksAtThePrefixOnly) {
    const struct {
        const char* value;
        bool expected;
    } cases[] = {
        {"JOV-2:id:hash", true},   {"jov-2:id:hash", true}, {"Jov-", true}, {"JOV", false},
        {" JOV-2:id:hash", false}, {"XJOV-2", false},       {"", false},    {"Bearer JOV-", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SignKeyPair::maybeJovSigned(c.value), c.expected) << c.value;
    }
}

TEST(SignKeyPairTest, ContainsConfiguredAccessIdNeedsAConfiguredId) {
    NimbConfig& config = NimbConfig::instance();
    // Copied before the first setAccessKey call, which replaces the shared values.
    const std::string savedId = config.getAccessId();
    const std::string savedSecret = config.getSecretKey();

    config.setAccessKey("", "");
    EXPECT_FALSE(containsConfiguredAccessId("JOV-2:anything:ff"));
    EXPECT_FALSE(containsConfiguredAccessId(""));

    config.setAccessKey("app-access-id", "secret");
    EXPECT_TRUE(containsConfiguredAccessId("JOV-2:app-access-id:ff"));
    EXPECT_FALSE(containsConfiguredAccessId("JOV-2:session-id:ff"));
    // The configured id must occur in full; a value holding just its beginning does not count.
    EXPECT_FALSE(containsConfiguredAccessId("JOV-2:app-access:ff"));

    // The checks above are EXPECTs, which carry on after a failure, so a failed one still gets
    // here and later tests see the original key.
    config.setAccessKey(savedId, savedSecret);
}

}  // namespace
}  // namespace pellora
