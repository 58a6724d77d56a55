// A store's answers that the back-ends read themselves (a completion's error document, a JSON
// answer that holds no record) fail with what the log would show of them, never the credentials
// they echo.
#include <gtest/gtest.h>

#include <string>

#include "core/json/JsonQtDocument.h"
#include "pellora/QiNiuUploadInfo.h"
#include "transfer/StoreAnswers.h"

namespace pellora {
namespace {

constexpr char kToken[] = "c2VjdXJpdHktdG9rZW4tb2YtdGhlLXN0b3Jl";

TEST(StoreAnswerMaskingTest, AnErrorDocumentFailsWithoutWhatWasSigned) {
    const std::string document = std::string("<?xml version=\"1.0\"?><Error><Code>AccessDenied</Code>") +
                                 "<Message>Request has expired</Message><StringToSign>POST\n\n" +
                                 "x-amz-security-token:" + kToken +
                                 "\n/b/k?uploadId=42</StringToSign></Error>";
    try {
        throwIfErrorDocument(document, 200);
        FAIL() << "an error document passed";
    } catch (const NimbXmlException& error) {
        EXPECT_STREQ(error.getResult(), "AccessDenied");
        EXPECT_EQ(error.getMessage().find(kToken), std::string::npos) << error.getMessage();
        EXPECT_NE(error.getMessage().find("Request has expired"), std::string::npos) << error.getMessage();
    }
}

TEST(StoreAnswerMaskingTest, AnAnswerWithoutItsRecordFailsWithoutTheCredentialsItEchoes) {
    JsonQtDocument answer;
    ASSERT_TRUE(answer.parse(std::string("{\"error\":\"bad block\",\"uptoken\":\"UpToken ") + kToken +
                             "\",\"url\":\"https://up.example.test/mkblk/4?e=1700000000&sign=" + kToken +
                             "\"}"));
    try {
        readStoreAnswer(&CreateBlockResponse::fromJson, answer.root());
        FAIL() << "an answer without its record passed";
    } catch (const NimbJsonException& error) {
        EXPECT_EQ(error.getMessage().find(kToken), std::string::npos) << error.getMessage();
        EXPECT_EQ(error.getMessage().find("1700000000"), std::string::npos) << error.getMessage();
        EXPECT_NE(error.getMessage().find("bad block"), std::string::npos) << error.getMessage();
    }
}

}  // namespace
}  // namespace pellora
