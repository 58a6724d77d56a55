// Which credentials an exchange with an object store sent, and in which forms a store's answer is
// searched for them: whatever shape the answer has, none of them shows.
#include "core/logging/SentCredentials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/transport/Request.h"
#include "support/TransferFixtures.h"

namespace pellora {
namespace {

using test::spacedHexOf;

// The masks expected below count on these lengths: 13 characters for the key id, 24 for the
// signature and 36 for the token. A changed constant needs new numbers in the calls of masked().
constexpr char kKeyId[] = "AKPELLORA0042";
constexpr char kSignature[] = "c2lnbmF0dXJlLW9mLXB1dA==";
constexpr char kToken[] = "FQoGZXIvYXdzEJr//////////wEaDHRva2Vu";

std::string masked(size_t length) {
    return std::string(length, '#');
}

// One request carries secrets in its URL and in its headers; the credentials are taken from it
// once and that one set is run over each row. The rows that quote only a part of the Authorization
// value prove that the key id and the signature are also matched on their own.
TEST(SentCredentialsTest, EveryCredentialIsMaskedInEachFormAStoreSendsItBack) {
    Request request("S3Api::upload");
    // Signature holds percent escapes and so has two forms to mask: 15 characters as sent,
    // c2ln%2Bbg%3D%3D, and 9 once decoded, c2ln+bg==. The value of partNumber must not count as a
    // credential, or each 2 in an answer would be masked.
    request.setUrl(
        "https://b.s3.example.test/k?partNumber=2&uploadId=up-id-0042&Expires=1700000000"
        "&Signature=c2ln%2Bbg%3D%3D&AWSAccessKeyId=S3RVER");
    // Content-Type, Date and x-tqs-newfilename-in-body are the counterexamples: the last row
    // expects their values unmasked.
    request.addHeader("Content-Type", "text/plain")
        .addHeader("Date", "Tue, 05 Mar 2024 09:07:03 GMT")
        .addHeader("Authorization", std::string("AWS ") + kKeyId + ":" + kSignature)
        .addHeader("x-amz-security-token", kToken)
        .addHeader("x-tqs-newfilename-in-body", "false");
    const SentCredentials sent = SentCredentials::of(request);

    const std::string authorization = std::string("AWS ") + kKeyId + ":" + kSignature;
    // The "side by side" row has nothing between key id and token, so a match must not depend on a
    // separator: 13 and 36 characters become one run of 49 marks.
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
        // maskIn changes its argument, so it works on a copy and leaves the const row alone.
        std::string text = row.text;
        sent.maskIn(text);
        EXPECT_EQ(text, row.shown) << row.name;
    }
    // The longest form: the Authorization's hex bytes, each blank in its longest spelling "\u0020".
    const std::string hex = spacedHexOf(authorization);
    // A blank is one character in the hex text and six as an escape, so each one adds 5 to the
    // length.
    EXPECT_EQ(sent.longestForm(),
              hex.size() + 5 * static_cast<size_t>(std::count(hex.begin(), hex.end(), ' ')));
}

// Stores echo a credential as their JSON encoder or URL encoder writes it, and an encoder may escape
// one character and leave the next: each character that is no letter or digit is matched in every
// spelling, wherever it stands.
TEST(SentCredentialsTest, ACredentialIsMaskedHoweverItsOtherCharactersAreEscaped) {
    constexpr char kSlashedToken[] = "Jov/echo+token/Dovi==";
    Request request("Tq7Api::upload");
    // Decoded, meta is Dovi\path"q: it brings in a backslash and a quote, which a JSON string
    // cannot hold unescaped.
    request.setUrl("https://tq7.example.test/k?Signature=c2ln%2Fbm%2B&meta=Dovi%5Cpath%22q");
    request.addHeader("Authorization", "TQ7 tq7-access:c2ln/bmF0+dXJl")
        .addHeader("x-amz-security-token", kSlashedToken);
    const SentCredentials sent = SentCredentials::of(request);

    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> echoes;  // each shown as '#'
    } rows[] = {
        {"JSON escapes '/' and leaves '+'",
         R"({"token":"Jov\/echo+token\/Dovi=="})",
         {R"(Jov\/echo+token\/Dovi==)"}},
        {"JSON escapes every one, upper-case hex",
         R"({"t":"Jov\u002Fecho\u002Btoken\u002FDovi\u003D\u003D"})",
         {R"(Jov\u002Fecho\u002Btoken\u002FDovi\u003D\u003D)"}},
        {"JSON escapes every one, lower-case hex",
         R"(["Jov\u002fecho\u002btoken\u002fDovi\u003d\u003d"])",
         {R"(Jov\u002fecho\u002btoken\u002fDovi\u003d\u003d)"}},
        {"each one its own way",
         R"(got Jov\/echo\u002btoken%2FDovi%3d=.)",
         {R"(Jov\/echo\u002btoken%2FDovi%3d=)"}},
        {"percent-encoded, upper-case hex",
         "token=Jov%2Fecho%2Btoken%2FDovi%3D%3D",
         {"Jov%2Fecho%2Btoken%2FDovi%3D%3D"}},
        {"percent-encoded, lower-case hex",
         "token=Jov%2fecho%2btoken%2fDovi%3d%3d",
         {"Jov%2fecho%2btoken%2fDovi%3d%3d"}},
        {"the key id and the signature alone",
         R"(id tq7%2Daccess sig c2ln%2FbmF0\u002bdXJl)",
         {"tq7%2Daccess", R"(c2ln%2FbmF0\u002bdXJl)"}},
        {"the whole Authorization, URL-encoded",
         "auth=TQ7%20tq7-access%3Ac2ln%2FbmF0%2BdXJl.",
         {"TQ7%20tq7-access%3Ac2ln%2FbmF0%2BdXJl"}},
        {"a decoded query value with a quote and a backslash, in JSON",
         R"({"meta":"Dovi\\path\"q"})",
         {R"(Dovi\\path\"q)"}},
        {"a query value as sent, encoded once more", "?Signature=c2ln%252Fbm%252B", {"c2ln%252Fbm%252B"}},
        {"hex bytes whose first blank is URL-encoded",
         "bytes=" + spacedHexOf(kSlashedToken).replace(2, 1, "%20"),
         {spacedHexOf(kSlashedToken).replace(2, 1, "%20")}},
        {"a near miss stays", R"(Jov\/echo\u002Ctoken\/Dovi== Jov%2Fecho%2 Jov\u002echo+token)", {}},
    };
    for (const auto& row : rows) {
        std::string shown = row.text;
        for (const std::string& echo : row.echoes) {
            const size_t at = shown.find(echo);
            // replace() throws std::out_of_range for npos, so an echo that is mistyped in the
            // table has to end the test here, under its row's name.
            ASSERT_NE(at, std::string::npos) << row.name;
            shown.replace(at, echo.size(), masked(echo.size()));
        }
        std::string text = row.text;
        sent.maskIn(text);
        EXPECT_EQ(text, shown) << row.name;
    }
}

TEST(SentCredentialsTest, AnExchangeWithoutCredentialsMasksNothing) {
    // This constructor takes the URL and header lines with name and value joined by a colon, not a
    // Request. Neither header value may be taken for a credential, so the set is empty and maskIn
    // leaves the text as it is.
    const SentCredentials sent("https://rv.example.test/upload_block_chunk",
                               {"Content-Type:application/octet-stream", "Range:bytes=0-"});
    EXPECT_TRUE(sent.empty());
    std::string text = "application/octet-stream bytes=0-";
    sent.maskIn(text);
    EXPECT_EQ(text, "application/octet-stream bytes=0-");
}

}  // namespace
}  // namespace pellora
