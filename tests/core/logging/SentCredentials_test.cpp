// Which credentials an exchange with an object store sent, and in which forms a store's answer is
// searched for them: whatever shape the answer has, none of them shows.
#include "core/logging/SentCredentials.h"

#include <gtest/gtest.h>

#include <string>

#include "core/transport/Request.h"
#include "support/TransferFixtures.h"

namespace pellora {
namespace {

using test::spacedHexOf;

constexpr char kKeyId[] = "AKPELLORA0042";
constexpr char kSignature[] = "c2lnbmF0dXJlLW9mLXB1dA==";
constexpr char kToken[] = "FQoGZXIvYXdzEJr//////////wEaDHRva2Vu";

std::string masked(size_t length) {
    return std::string(length, '#');
}

TEST(SentCredentialsTest, EveryCredentialIsMaskedInEachFormAStoreSendsItBack) {
    Request request("S3Api::upload");
    request.setUrl(
        "https://b.s3.example.test/k?partNumber=2&uploadId=up-id-0042&Expires=1700000000"
        "&Signature=c2ln%2Bbg%3D%3D&AWSAccessKeyId=S3RVER");
    request.addHeader("Content-Type", "text/plain")
        .addHeader("Date", "Tue, 05 Mar 2024 09:07:03 GMT")
        .addHeader("Authorization", std::string("AWS ") + kKeyId + ":" + kSignature)
        .addHeader("x-amz-security-token", kToken)
        .addHeader("x-tqs-newfilename-in-body", "false");
    const SentCredentials sent = SentCredentials::of(request);

    const std::string authorization = std::string("AWS ") + kKeyId + ":" + kSignature;
    const struct {
        const char* name;
        std::string text;
        std::string shown;
    } rows[] = {
        {"the whole Authorization value", "got " + authorization, "got " + masked(authorization.size())},
        {"the key id alone", std::string("{\"AWSAccessKeyId\":\"") + kKeyId + "\"}",
         "{\"AWSAccessKeyId\":\"" + masked(13) + "\"}"},
        {"the signature alone", std::string("SignatureProvided ") + kSignature,
         "SignatureProvided " + masked(24)},
        {"the security token", std::string("x-amz-security-token: ") + kToken,
         "x-amz-security-token: " + masked(36)},
        {"the token as hex bytes", "bytes " + spacedHexOf(kToken) + ".",
         "bytes " + masked(spacedHexOf(kToken).size()) + "."},
        {"a query value as sent", "?Signature=c2ln%2Bbg%3D%3D", "?Signature=" + masked(15)},
        {"a query value decoded", "signature c2ln+bg== refused", "signature " + masked(9) + " refused"},
        {"the upload id and the expiry", "upload up-id-0042 expired at 1700000000",
         "upload " + masked(10) + " expired at " + masked(10)},
        {"side by side", std::string(kKeyId) + kToken, masked(13 + 36)},
        {"the shortest credential", "no key S3RVER", "no key ######"},
        {"what is no credential stays", "text/plain Tue, 05 Mar 2024 09:07:03 GMT false partNumber=2",
         "text/plain Tue, 05 Mar 2024 09:07:03 GMT false partNumber=2"},
    };
    for (const auto& row : rows) {
        std::string text = row.text;
        sent.maskIn(text);
        EXPECT_EQ(text, row.shown) << row.name;
    }
    EXPECT_EQ(sent.longestForm(), spacedHexOf(authorization).size());
}

TEST(SentCredentialsTest, AnExchangeWithoutCredentialsMasksNothing) {
    const SentCredentials sent("https://rv.example.test/upload_block_chunk",
                               {"Content-Type:application/octet-stream", "Range:bytes=0-"});
    EXPECT_TRUE(sent.empty());
    std::string text = "application/octet-stream bytes=0-";
    sent.maskIn(text);
    EXPECT_EQ(text, "application/octet-stream bytes=0-");
}

}  // namespace
}  // namespace pellora
