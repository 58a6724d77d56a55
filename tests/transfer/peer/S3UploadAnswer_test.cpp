// What the S3 back-end makes of the store's answer to an upload, against a stand-in store that
// answers a stored PUT with the ETag header a row names (s3rver always sends one).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "core/transport/NimbException.h"
#include "core/util/LocalPath.h"
#include "pellora/S3UploadAuthInfo.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "transfer/S3Api.h"
#include "transfer/peer/TransferPeer.h"

namespace pellora {
namespace {

using test::RecordedRequest;
using test::StandInAnswer;
using test::StandInService;

constexpr const char* kDomain = "s3.pellora.test";

struct EtagRow {
    const char* name;
    std::optional<std::string> etag;  // the header's value; none: no ETag header at all
    std::string outcome;              // the ETag returned, or "failed: " + the failure
};

class S3UploadAnswerTest : public test::TransferPeerTest {};

TEST_F(S3UploadAnswerTest, AnUploadIsNamedByTheETagTheStoreAnsweredAndFailsWithoutOne) {
    StandInService::Options options;
    std::tie(options.certFile, options.keyFile) =
        test::TestCa::instance().issue({"*." + std::string(kDomain)}, {});
    StandInService store(options);
    // What the store answers the row's upload with.
    std::optional<std::string> etag;
    store.route(
        "PUT", "/object.bin",
        [&etag](const RecordedRequest&) {
            StandInAnswer answer = StandInAnswer::text(200, "");
            if (etag) {
                answer.headers.emplace_back("ETag", *etag);
            }
            return answer;
        },
        StandInService::Auth::Unsigned);
    deploy({{"storage/s3_endpoint", std::string(kDomain) + ":" + std::to_string(store.port())},
            {"storage/s3_addresses", "127.0.0.1"}});
    S3UploadAuthInfo info;
    info.accesskey = "access";
    info.secretkey = "secret";
    info.sessiontoken = "token";
    info.bucket = "pellora-bucket";
    info.key = "object.bin";

    const EtagRow rows[] = {
        {"the value without its quotes", "\"abc\"", "abc"},
        // A commit names the object by its ETag: without one there is nothing to commit.
        {"no ETag", std::nullopt, "failed: S3 upload: the answer has no ETag"},
        {"an empty ETag", "\"\"", "failed: S3 upload: the answer has no ETag"},
    };
    for (const EtagRow& row : rows) {
        SCOPED_TRACE(row.name);
        store.clearRequests();
        etag = row.etag;
        std::string outcome;
        try {
            outcome = S3Api().upload(info, LocalPath(source("up.bin", "seven b")), nullptr);
        } catch (const NimbException& e) {
            outcome = std::string("failed: ") + e.what();
        }
        EXPECT_EQ(outcome, row.outcome);
        // One PUT with the whole file reached the store, every time.
        ASSERT_EQ(store.requestCount(), 1u);
        EXPECT_EQ(store.lastRequest().body, "seven b");
    }
}

}  // namespace
}  // namespace pellora
