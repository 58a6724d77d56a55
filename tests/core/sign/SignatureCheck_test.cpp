/*
 * Ties the test service's signature check to fixed digests, dates and verdicts. signedPost returns
 * a request that passes; one test has it accepted, the other spoils one thing per case and expects
 * a status and a result name. The time of the check is passed in, so no verdict depends on the
 * machine's clock. The constants belong together: a new body needs a new digest, and a new digest,
 * date or content type needs a new signature.
 */
#include "support/SignatureCheck.h"

#include <gtest/gtest.h>

#include <functional>

namespace pellora {
namespace {

using test::CheckVerdict;
using test::RecordedRequest;
using test::SignatureCheck;

// Digests worked out with another tool, so the stand-in's check is tied to the signing rules and
// not merely to the kit's signer.
constexpr char kDate[] = "Tue, 15 Nov 1994 08:12:31 GMT";
// The same moment as kDate in seconds since 1970; the tests place the time of the check around it.
constexpr std::time_t kDateSeconds = 784887151;
constexpr char kBodyMd5[] = "e59138f35192e320088b83d28388d6bb";
constexpr char kSignature[] = "JOV-2:app-id:6f2470db58462ead17786aa70001aa9ccfe31435";

RecordedRequest signedPost() {
    RecordedRequest request;
    request.method = "POST";
    request.target = "/api/v3/items";
    request.body = "{\"k\":1}";
    // Authorization has to stay last, because the case without one removes it with pop_back.
    request.headers = {{"Content-Type", "application/json; charset=utf-8"},
                       {"Content-MD5", kBodyMd5},
                       {"Date", kDate},
                       {"Authorization", kSignature}};
    return request;
}

// Replaces the value wherever the name matches exactly and adds nothing if it is missing. An empty
// value leaves the header in the list, as in the case without a date.
void setHeader(RecordedRequest& request, const std::string& name, const std::string& value) {
    for (auto& header : request.headers) {
        if (header.first == name) {
            header.second = value;
        }
    }
}

TEST(SignatureCheckTest, AcceptsAKnownGoodRequest) {
    EXPECT_EQ(SignatureCheck::md5Hex("/api/v3/items?limit=20"), "5c377bf2b211f4b8628ccf8d3554f1a4");
    std::time_t parsed = 0;
    ASSERT_TRUE(SignatureCheck::parseHttpDate(kDate, parsed));
    EXPECT_EQ(parsed, kDateSeconds);

    SignatureCheck check;
    check.addKeyPair("app-id", "app-secret-key");
    // A difference of one minute is tolerated; the cases below use 16 minutes, 960 seconds, in
    // both directions.
    const CheckVerdict verdict = check.check(signedPost(), kDateSeconds + 60);
    EXPECT_TRUE(verdict.passed()) << verdict.result << ": " << verdict.message;
}

TEST(SignatureCheckTest, RefusesWhatAServiceRefuses) {
    SignatureCheck check;
    check.addKeyPair("app-id", "app-secret-key");
    // With the body cleared, the digest is expected to be that of the path, so the old body's
    // digest no longer fits. A repeated Authorization is refused even though both copies are good.
    const struct {
        const char* what;
        std::function<void(RecordedRequest&)> spoil;
        std::time_t now;
        int status;
        const char* result;
    } cases[] = {
        {"body changed", [](RecordedRequest& r) { r.body = "{\"k\":2}"; }, kDateSeconds, 400,
         "ContentMd5Mismatch"},
        {"no body: path signed", [](RecordedRequest& r) { r.body.clear(); }, kDateSeconds, 400,
         "ContentMd5Mismatch"},
        {"no date", [](RecordedRequest& r) { setHeader(r, "Date", ""); }, kDateSeconds, 403, "InvalidDate"},
        {"date too old", [](RecordedRequest&) {}, kDateSeconds + 16 * 60, 403, "RequestTimeTooSkewed"},
        {"date ahead", [](RecordedRequest&) {}, kDateSeconds - 16 * 60, 403, "RequestTimeTooSkewed"},
        {"content type changed", [](RecordedRequest& r) { setHeader(r, "Content-Type", "text/plain"); },
         kDateSeconds, 401, "SignatureMismatch"},
        {"unknown id",
         [](RecordedRequest& r) {
             setHeader(r, "Authorization", "JOV-2:other-id:6f2470db58462ead17786aa70001aa9ccfe31435");
         },
         kDateSeconds, 401, "SignatureMismatch"},
        {"other version",
         [](RecordedRequest& r) {
             setHeader(r, "Authorization", "JOV-1:app-id:6f2470db58462ead17786aa70001aa9ccfe31435");
         },
         kDateSeconds, 401, "SignatureMismatch"},
        {"no authorization", [](RecordedRequest& r) { r.headers.pop_back(); }, kDateSeconds, 401,
         "SignatureMismatch"},
        {"two authorizations",
         [](RecordedRequest& r) { r.headers.emplace_back("Authorization", kSignature); }, kDateSeconds, 401,
         "SignatureMismatch"},
    };
    for (const auto& c : cases) {
        // A new copy for each case keeps one case's damage out of the next.
        RecordedRequest request = signedPost();
        c.spoil(request);
        const CheckVerdict verdict = check.check(request, c.now);
        EXPECT_EQ(verdict.status, c.status) << c.what;
        EXPECT_EQ(verdict.result, c.result) << c.what;
    }
}

}  // namespace
}  // namespace pellora
