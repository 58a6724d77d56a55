#include "model/UpToken.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/json/JsonQtDocument.h"
#include "model/NewFileName.h"

namespace pellora {
namespace {

TEST(UpToken, ReadsTheTokenOfTheUploadAuthorisation) {
    struct Case {
        const char* answer;
        const char* token;    // expected token, or null when reading fails
        const char* failure;  // expected message when it fails
    };
    const Case cases[] = {
        {R"({"uptoken": {"token": "abc"}})", "abc", nullptr},
        {R"({"uptoken": {"token": null}})", "", nullptr},
        {R"({"uptoken": {}})", "", nullptr},
        {R"({"uptoken": null})", "", nullptr},
        {R"({})", "", nullptr},
        {R"({"uptoken": {"token": 5}})", nullptr, "json value is not a string."},
        {R"([1])", nullptr, "must be json object or null!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        JsonQtDocument document;
        ASSERT_TRUE(document.parse(std::string(c.answer)));
        if (c.token) {
            EXPECT_EQ(readUpToken(document.root()), c.token);
        } else {
            try {
                readUpToken(document.root());
                ADD_FAILURE() << "expected a failure";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), c.failure);
            }
        }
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
