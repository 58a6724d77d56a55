// A store's answers that the back-ends read themselves (a completion's error document, a JSON
// answer that holds no record) fail with what the log would show of them, never the credentials
// the request sent, wherever the answer echoes them.
#include <gtest/gtest.h>

#include <string>

#include "core/json/JsonQtDocument.h"
#include "core/transport/Request.h"
#include "pellora/QiNiuUploadInfo.h"
#include "transfer/StoreAnswers.h"
#include "transfer/StoreRequest.h"

namespace pellora {
namespace {

// Both values are long and distinctive, so finding one in a failure message means that it leaked
// and did not turn up by chance.
constexpr char kToken[] = "c2VjdXJpdHktdG9rZW4tb2YtdGhlLXN0b3Jl";
constexpr char kSignature[] = "c2lnbmF0dXJlLW9mLXRoZS1wdXQ=";

// A store's request that carries the token and a signature in its headers.
void prepareSigned(Request& request) {
    prepareStoreRequest(request, "https://b.s3.example.test/k?uploadId=42", nullptr);
    // The access id stands in front of the signature in this header, so it counts as a sent
    // credential too; the JSON test below searches the message for it.
    request.addHeader("Authorization", std::string("AWS pellora-access-id:") + kSignature)
        .addHeader("x-amz-security-token", kToken);
}

TEST(StoreAnswerMaskingTest, AnErrorDocumentFailsWithoutWhatWasSigned) {
    Request request("Tq7Api::completeMutipartUpload");
    prepareSigned(request);
    const struct {
        const char* name;
        std::string document;
        const char* message;  // what of the message stays readable
    } rows[] = {
        {"the string to sign",
         std::string("<?xml version=\"1.0\"?><Error><Code>AccessDenied</Code>") +
             "<Message>Request has expired</Message><StringToSign>POST\n\n" +
             "x-amz-security-token:" + kToken + "\n/b/k?uploadId=42</StringToSign></Error>",
         "Request has expired"},
        {"the message repeats the token and the signature",
         std::string("<?xml version=\"1.0\"?><Error><Code>AccessDenied</Code><Message>token ") + kToken +
             " signed " + kSignature + " refused</Message></Error>",
         " refused"},
        {"after a byte-order mark",
         std::string("\xEF\xBB\xBF<?xml version=\"1.0\"?><Error><Code>AccessDenied</Code><Message>denied") +
             "</Message><SecurityToken>" + kToken + "</SecurityToken></Error>",
         "denied"},
    };
    // The rows differ in where the credentials stand: in an element that repeats the signed text,
    // inside the message itself, and in an element of their own after a byte-order mark, which
    // must not keep the document from being recognised.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            // The status is 200 on purpose: a store can report a failed completion in the body of
            // a successful answer, so the body alone has to cause the exception.
            throwIfErrorDocument(row.document, 200, request);
            FAIL() << "an error document passed";
        } catch (const NimbXmlException& error) {
            EXPECT_STREQ(error.getResult(), "AccessDenied");
            EXPECT_EQ(error.getMessage().find(kToken), std::string::npos) << error.getMessage();
            // Only the beginning of the signature is searched for, so a message that kept just a
            // piece of it fails as well.
            EXPECT_EQ(error.getMessage().find("c2lnbmF0dXJl"), std::string::npos) << error.getMessage();
            // Masking has to be selective: the store's own explanation must survive, or the
            // failure could not be diagnosed.
            EXPECT_NE(error.getMessage().find(row.message), std::string::npos) << error.getMessage();
        }
    }
}

TEST(StoreAnswerMaskingTest, AnAnswerWithoutItsRecordFailsWithoutTheCredentialsItEchoes) {
    Request request("QiNiuApi::createBlock");
    prepareSigned(request);
    JsonQtDocument answer;
    // This is valid JSON, so the failure comes from reading the record and not from parsing. The
    // token is echoed in three forms: after a scheme word, as a query parameter inside a URL, and
    // under the name of the header that carried it.
    ASSERT_TRUE(answer.parse(std::string("{\"error\":\"bad block\",\"uptoken\":\"UpToken ") + kToken +
                             "\",\"url\":\"https://up.example.test/mkblk/4?e=1700000000&sign=" + kToken +
                             "\",\"x-amz-security-token\":\"" + kToken + "\",\"AWSAccessKeyId\":\"" +
                             "pellora-access-id\"}"));
    try {
        readStoreAnswer(&CreateBlockResponse::fromJson, answer.root(), request);
        FAIL() << "an answer without its record passed";
    } catch (const NimbJsonException& error) {
        EXPECT_EQ(error.getMessage().find(kToken), std::string::npos) << error.getMessage();
        // The request never sent this number; it stands only in the echoed URL. Its absence shows
        // that the message loses more than the exact values the request carried.
        EXPECT_EQ(error.getMessage().find("1700000000"), std::string::npos) << error.getMessage();
        EXPECT_EQ(error.getMessage().find("pellora-access-id"), std::string::npos) << error.getMessage();
        EXPECT_NE(error.getMessage().find("bad block"), std::string::npos) << error.getMessage();
    }
}

}  // namespace
}  // namespace pellora
