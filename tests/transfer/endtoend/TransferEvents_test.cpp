// The usage events of transfers that did not end well, as the usage-event server receives them: a
// download whose content has another SHA-1, and downloads cancelled half-way or before they began.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "FileTransferEndToEnd.h"
#include "support/TransferFixtures.h"

namespace pellora::test {
namespace {

const std::string kPrefix = "public_pellora_";

std::vector<std::string> prefixed(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& name : names) {
        out.push_back(kPrefix + name);
    }
    return out;
}

// How a row's download goes wrong.
enum class Trouble {
    // The service names the content with the SHA-1 of something else.
    kOtherSha1,
    // The host cancels once half of the bytes arrived.
    kCancelHalfWay,
};

struct EventRow {
    const char* name;
    bool v3;
    const char* store;
    Trouble trouble;
    std::string outcome;
    std::vector<std::string> events;  // without the common prefix
    // The last field of the closing event; "" when not checked.
    std::string reason;
};

TEST_F(FileTransferUsageEvents, ADownloadThatFailsTheCheckOrIsCancelledReportsJustThat) {
    const std::string mismatch = "failed 0 : file sha1 mismatch after download file!";
    const std::string cancel = "failed 0 cancel: cancel";
    const EventRow rows[] = {
        {"V1, another SHA-1",
         false,
         "tq7",
         Trouble::kOtherSha1,
         mismatch,
         {"download_request_success", "download_file_success", "download_verify_fail", "read_file_fail"},
         ""},
        {"V3, another SHA-1 through TQ7",
         true,
         "tq7",
         Trouble::kOtherSha1,
         mismatch,
         {"download_request_success", "download_file_success", "download_verify_fail", "read_file_fail"},
         ""},
        {"V3, another SHA-1 through the S3-style store",
         true,
         "s3",
         Trouble::kOtherSha1,
         mismatch,
         {"download_request_success", "download_file_success", "download_verify_fail", "read_file_fail"},
         ""},
        {"V1, cancelled half-way",
         false,
         "tq7",
         Trouble::kCancelHalfWay,
         cancel,
         {"download_request_success", "read_file_fail"},
         "download_cancel"},
        {"V3, cancelled half-way",
         true,
         "tq7",
         Trouble::kCancelHalfWay,
         cancel,
         {"download_request_success", "read_file_fail"},
         "download_cancel"},
    };
    unsigned seed = 500;
    for (const EventRow& row : rows) {
        SCOPED_TRACE(row.name);
        files_->setStores(stores(row.store));
        const long long size = row.trouble == Trouble::kCancelHalfWay ? 8 * 1024 * kKiB : 64 * kKiB;
        const std::string bytes = fileContent(static_cast<size_t>(size), ++seed);
        const std::string source = local("events-source");
        writeBinaryFile(source, bytes);
        const size_t start = transferEvents().size();
        std::string id;
        ASSERT_NO_FATAL_FAILURE(
            uploadUntilHeld(row.store, row.v3, source, bytes, "75" + std::to_string(seed), id));
        // The upload's events, all of them, come before the download's.
        const std::vector<TransferEvent> upload = eventsOfTransfer(start);
        ASSERT_FALSE(upload.empty());
        ASSERT_EQ(upload.back().name, kPrefix + "write_file_success");
        const size_t first = start + upload.size();
        if (row.trouble == Trouble::kOtherSha1) {
            DoviStoredFile stored;
            ASSERT_TRUE(files_->findFile(id, stored));
            stored.sha1 = sha1HexOf("other content");
            id += "9";
            files_->addFile(id, stored);
        }

        const std::string target = local("events-target-" + std::to_string(seed));
        auto down = std::make_shared<DownloadCallback>();
        if (row.trouble == Trouble::kCancelHalfWay) {
            down->cancelAt = static_cast<double>(size) / 2;
        }
        EXPECT_EQ(row.v3 ? downloadV3(id, target, down) : downloadV1(id, target, down), row.outcome);
        const std::vector<TransferEvent> events = eventsOfTransfer(first);
        EXPECT_EQ(names(events), prefixed(row.events));
        if (!row.reason.empty() && !events.empty()) {
            EXPECT_EQ(events.back().fields, (std::vector<std::string>{md5HexOf(target), row.reason}));
        }
    }
}

// A host whose transfer is cancelled right after the task began, before the reader's first step:
// the first question (the task's own, before it runs) is answered no, every later one yes.
class CancelledOnceStarted : public DownloadCallback {
public:
    bool isCanceled() override { return questions_++ > 0; }

private:
    std::atomic<int> questions_{0};
};

TEST_F(FileTransferUsageEvents, AReadCancelledBeforeItStartsAsksNothingAndOnlyV3ReportsIt) {
    files_->setStores(stores("tq7"));
    documents_->clearRequests();
    const size_t first = transferEvents().size();
    const std::string targetV1 = local("unread-v1");
    const std::string targetV3 = local("unread-v3");
    auto v1 = std::make_shared<CancelledOnceStarted>();
    EXPECT_EQ(downloadV1("7600", targetV1, v1), "failed 0 cancel: cancel");
    auto v3 = std::make_shared<CancelledOnceStarted>();
    EXPECT_EQ(downloadV3("7601", targetV3, v3), "failed 0 cancel: cancel");

    EXPECT_TRUE(documents_->requests().empty());
    EXPECT_FALSE(pathExists(targetV1));
    EXPECT_FALSE(pathExists(targetV3));
    // The V1 read returns without a word; the V3 read reports the cancel. Events go out in the
    // order fired, so the V1 read's would come first.
    const std::vector<TransferEvent> events = eventsOfTransfer(first);
    EXPECT_EQ(names(events), prefixed({"read_file_fail"}));
    if (!events.empty()) {
        EXPECT_EQ(events.back().fields, (std::vector<std::string>{md5HexOf(targetV3), "download_cancel"}));
    }
}

}  // namespace
}  // namespace pellora::test
