/*
 * Pins how the upload token and the new file name are read from parsed JSON, where an absent or
 * misplaced value must come back as an empty string.
 */
#include "model/UpToken.h"

#include <gtest/gtest.h>

#include "core/json/JsonQtDocument.h"
#include "model/NewFileName.h"

namespace pellora {
namespace {

TEST(UpToken, ReadsTheTokenOfTheUploadAuthorisationLeniently) {
    const struct {
        const char* answer;
        const char* token;
    } cases[] = {
        {R"({"uptoken": {"token": "abc"}})", "abc"},
        {R"({"uptoken": {"token": 5}})", "5"},
        {R"({"uptoken": {"token": true}})", "true"},
        {R"({"uptoken": {"token": null}})", ""},
        {R"({"uptoken": {}})", ""},
        {R"({"uptoken": "abc"})", ""},
        {R"({"uptoken": null})", ""},
        {R"({"token": "abc"})", ""},
        {R"({})", ""},
        {R"([1])", ""},
    };
    // Scalars become text, so 5 reads as "5" and true as "true", while null, a token outside
    // uptoken, or an array as root reads as "".
    for (const auto& c : cases) {
        // Names the failing row, since the checks below look the same for each case.
        SCOPED_TRACE(c.answer);
        JsonQtDocument document;
        ASSERT_TRUE(document.parse(std::string(c.answer)));
        EXPECT_EQ(readUpToken(document.root()), c.token);
    }
}

TEST(NewFileName, IsReadLeniently) {
    JsonQtDocument named;
    ASSERT_TRUE(named.parse(std::string(R"({"newfilename": "stored-name"})")));
    EXPECT_EQ(readNewFileName(named.root()), "stored-name");
    JsonQtDocument bare;
    ASSERT_TRUE(bare.parse(std::string("{}")));
    EXPECT_EQ(readNewFileName(bare.root()), "");
}

}  // namespace
}  // namespace pellora
