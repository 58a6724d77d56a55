// What a transfer reports when its host cancels at awkward moments, as a host sees it: a cancel
// flag that goes up and comes down again, one that goes up once the download's target was
// replaced, and a cancel while the service is making the commit.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "support/Door.h"
#include "support/TransferFixtures.h"
#include "transfer/endtoend/FileTransferEndToEnd.h"

namespace pellora::test {
namespace {

// A host whose cancel flag goes up once the transfer has moved bytes and comes down again after
// the kit has read it raised a given number of times.
template <typename Callback>
class FlickeringCancel : public Callback {
public:
    explicit FlickeringCancel(int raisedReads) : raisedReads_(raisedReads) {}

    bool isCanceled() override {
        std::lock_guard<std::mutex> guard(lock_);
        if (raised_ && raisedReads_ > 0) {
            --raisedReads_;
            read_ = true;
            return true;
        }
        return false;
    }
    void onProgress(double total, double done) override {
        Callback::onProgress(total, done);
        std::lock_guard<std::mutex> guard(lock_);
        raised_ = raised_ || done > 0;
    }
    // Whether the kit read the flag raised: the transfer was under way when the host cancelled.
    bool readRaised() {
        std::lock_guard<std::mutex> guard(lock_);
        return read_;
    }

private:
    std::mutex lock_;
    bool raised_ = false;
    bool read_ = false;
    int raisedReads_;
};

enum class Family { V1, V3 };

class TransferOutcomeEndToEnd : public FileTransferEndToEnd {};

std::string familyName(Family family) {
    return family == Family::V1 ? "V1" : "V3";
}

// Reads of the raised flag before it comes down: 1 is the transport's own (it stops the exchange),
// then the back-end's and the reader's or writer's looks before they report.
constexpr int kRaisedReads[] = {1, 2, 3};

TEST_F(TransferOutcomeEndToEnd, AnUploadThatSawACancelEndsAsCancelWhenTheFlagComesDownAgain) {
    const std::string bytes = fileContent(3 * 1024 * kKiB, 140);
    const std::string source = local("flicker-up");
    writeBinaryFile(source, bytes);
    for (const Family family : {Family::V1, Family::V3}) {
        for (const int reads : kRaisedReads) {
            SCOPED_TRACE(familyName(family) + ", raised reads " + std::to_string(reads));
            files_->setStores(stores("tq7"));
            documents_->clearRequests();
            auto v1 = std::make_shared<FlickeringCancel<UploadCallback<FileInfo>>>(reads);
            auto v3 = std::make_shared<FlickeringCancel<UploadCallback<FileInfoV3>>>(reads);
            const std::string outcome =
                family == Family::V1 ? uploadV1(source, "7520", v1) : uploadV3(source, v3);
            EXPECT_EQ(outcome, "failed 0 cancel: cancel");
            EXPECT_TRUE(family == Family::V1 ? v1->readRaised() : v3->readRaised());
            // No other store was tried, and nothing was committed.
            EXPECT_EQ(received("/api/files/upload/univ_request").size(), 1u);
            EXPECT_TRUE(received("/api/roamingfiles").empty());
            EXPECT_TRUE(received("/api/v3/groups/").empty());
        }
    }
}

TEST_F(TransferOutcomeEndToEnd, ADownloadThatSawACancelEndsAsCancelWhenTheFlagComesDownAgain) {
    files_->setStores(stores("tq7"));
    const std::string bytes = fileContent(4 * 1024 * kKiB, 141);
    const std::string source = local("flicker-source");
    writeBinaryFile(source, bytes);
    auto up = std::make_shared<UploadCallback<FileInfoV3>>();
    ASSERT_EQ(uploadV3(source, up), "done");
    ASSERT_TRUE(heldByStore("tq7", bytes));

    for (const Family family : {Family::V1, Family::V3}) {
        for (const int reads : kRaisedReads) {
            SCOPED_TRACE(familyName(family) + ", raised reads " + std::to_string(reads));
            const std::string target = local("flicker-" + familyName(family) + "-" + std::to_string(reads));
            writeBinaryFile(target, "the older copy");
            auto down = std::make_shared<FlickeringCancel<DownloadCallback>>(reads);
            const std::string outcome = family == Family::V1 ? downloadV1(up->record.id, target, down)
                                                             : downloadV3(up->record.id, target, down);
            EXPECT_EQ(outcome, "failed 0 cancel: cancel");
            EXPECT_TRUE(down->readRaised());
            EXPECT_EQ(readBinaryFile(target), "the older copy");
        }
    }
}

// A host whose cancel flag goes up once the download's target holds the new content (its size):
// the kit has nothing left to stop then.
class CancelOnceReplaced : public DownloadCallback {
public:
    CancelOnceReplaced(std::string target, size_t size) : target_(std::move(target)), size_(size) {}

    bool isCanceled() override {
        std::error_code error;
        return std::filesystem::file_size(target_, error) == size_ && !error;
    }

private:
    const std::string target_;
    const size_t size_;
};

TEST_F(TransferOutcomeEndToEnd, ACancelAfterTheTargetWasReplacedReportsTheDownload) {
    struct Row {
        const char* store;
        Family family;
    };
    const Row rows[] = {{"tq7", Family::V1}, {"tq7", Family::V3}, {"qn", Family::V1}, {"qn", Family::V3},
                        {"rv", Family::V1},  {"s3", Family::V1},  {"s3", Family::V3}};
    unsigned seed = 170;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.store) + " " + familyName(row.family));
        files_->setStores(stores(row.store));
        ++seed;
        const std::string bytes = fileContent(200 * kKiB + seed, seed);
        const std::string source = local("replaced-source");
        writeBinaryFile(source, bytes);
        std::string id;
        // The V3 writer has no RV row.
        ASSERT_NO_FATAL_FAILURE(uploadUntilHeld(row.store, std::string(row.store) != "rv", source, bytes,
                                                "75" + std::to_string(seed), id));
        DoviStoredFile stored;
        ASSERT_TRUE(files_->findFile(id, stored));
        serveStoredForDownload(stored.key);

        const std::string target = local("replaced-" + std::to_string(seed));
        writeBinaryFile(target, "the older copy");
        auto down = std::make_shared<CancelOnceReplaced>(target, bytes.size());
        const std::string outcome =
            row.family == Family::V1 ? downloadV1(id, target, down) : downloadV3(id, target, down);
        EXPECT_EQ(outcome, "done");
        EXPECT_EQ(sha1HexOf(readBinaryFile(target)), sha1HexOf(bytes));
        EXPECT_FALSE(pathExists(target + ".dl"));
    }
}

// A commit once sent is made by the service whatever the host does meanwhile; the host learns
// that it was made.
TEST_F(TransferOutcomeEndToEnd, ACancelWhileTheCommitIsUnderWayReportsTheCommit) {
    struct Row {
        Family family;
        const char* store;
        const char* method;
        std::string path;
    };
    const Row rows[] = {{Family::V1, "tq7", "PUT", "/api/roamingfiles/blocked/7530"},
                        {Family::V1, "s3", "PUT", "/api/roamingfiles/7530/commit"},
                        {Family::V3, "tq7", "POST", std::string("/api/v3/groups/") + kGroup + "/files"},
                        {Family::V3, "s3", "POST", std::string("/api/v3/groups/") + kGroup + "/files"}};
    unsigned seed = 150;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.store) + " " + row.path);
        files_->setStores(stores(row.store));
        documents_->clearRequests();
        auto door = std::make_shared<Door>();
        struct Opener {
            std::shared_ptr<Door> door;
            ~Opener() { door->open(); }
        } opener{door};
        documents_->queueFault(row.method, row.path, StandInFault::heldBy([door] { door->holdHere(); }));
        const std::string bytes = fileContent(200 * kKiB, ++seed);
        const std::string source = local("held-commit");
        writeBinaryFile(source, bytes);

        auto v1 = std::make_shared<UploadCallback<FileInfo>>();
        auto v3 = std::make_shared<UploadCallback<FileInfoV3>>();
        if (row.family == Family::V1) {
            fileFacade_->uploadRoamingFile(*session_, "", "0", "notes.txt", "7530", "", source, v1);
        } else {
            fileFacade_->uploadCloudFileV3(*session_, kGroup, "0", "plan.docx", "", source, {}, v3, {}, {},
                                           "", false);
        }
        ASSERT_TRUE(door->waitUntilHeld());
        EXPECT_TRUE(row.family == Family::V1 ? v1->cancelProcess() : v3->cancelProcess());
        door->open();

        std::string committedId;
        if (row.family == Family::V1) {
            EXPECT_EQ(v1->outcome.wait(), "done");
            committedId = v1->record.fileid;
        } else {
            EXPECT_EQ(v3->outcome.wait(), "done");
            committedId = v3->record.id;
        }
        // A V1 S3 commit names the object by its ETag, which s3rver makes the content's MD5.
        const bool byEtag = row.family == Family::V1 && std::string(row.store) == "s3";
        DoviStoredFile stored;
        EXPECT_TRUE(files_->findFile(committedId, stored) &&
                    stored.sha1 == (byEtag ? md5HexOf(bytes) : sha1HexOf(bytes)))
            << "the host was told of no file of these bytes";
        EXPECT_EQ(received(row.path).size(), 1u);
    }
}

}  // namespace
}  // namespace pellora::test
