// The QiNiu back-end's block upload against the QiNiu stand-in: CRC-checked blocks, the resume map,
// the host the store names for the next block.
#include <string>
#include <vector>

#include "core/transport/NimbException.h"
#include "core/util/LocalPath.h"
#include "pellora/QiNiuUploadInfo.h"
#include "support/QiNiuStandIn.h"
#include "transfer/QiNiuApi.h"
#include "transfer/peer/TransferPeer.h"

namespace pellora {
namespace {

using test::fileContent;
using test::kMiB;
using test::QiNiuStandIn;
using test::sha1HexOf;
using BlockFault = QiNiuStandIn::BlockFault;

constexpr const char* kToken = "qiniu-token:abc=";
constexpr long long kBlock = 4 * kMiB;

class QiNiuStoreTest : public test::TransferPeerTest {
protected:
    void SetUp() override { deploy(); }

    QiNiuUploadInfo info() const {
        QiNiuUploadInfo upload;
        upload.token = kToken;
        upload.upload_url = store_.url();
        upload.expires = 0;
        return upload;
    }
    QiNiuUploadResult upload(const std::string& path, const std::string& key,
                             IProcessCallback* progress = nullptr) {
        return QiNiuApi().uploadBlocks(info(), LocalPath(path), key, progress);
    }
    struct Stopped {
        std::string bytes;
        std::string path;
        std::string key;
    };
    // A file of three blocks whose upload failed at its second block: the first one's context is
    // kept for a resume.
    Stopped uploadStoppedAtSecondBlock(unsigned seed) {
        Stopped file;
        file.bytes = fileContent(static_cast<size_t>(9 * kMiB), seed);
        file.path = source("up.bin", file.bytes);
        file.key = sha1HexOf(file.bytes);
        store_.queueBlockFault(BlockFault::None);
        store_.queueBlockFault(BlockFault::ServerError);
        EXPECT_THROW(upload(file.path, file.key), NimbException);
        return file;
    }
    // The make-block requests since the last look: body sizes and the address each went to.
    std::vector<test::RecordedRequest> blockRequests() {
        std::vector<test::RecordedRequest> blocks;
        for (const auto& request : store_.service().requests()) {
            if (request.path().rfind("/mkblk/", 0) == 0) {
                blocks.push_back(request);
            }
        }
        store_.service().clearRequests();
        return blocks;
    }

    QiNiuStandIn store_{kToken};
};

TEST_F(QiNiuStoreTest, FilesOfEverySizeArriveWholeIn4MiBBlocks) {
    struct Case {
        long long size;
        std::vector<size_t> blocks;
    };
    const Case cases[] = {
        {0, {}},
        {1, {1}},
        {kBlock, {static_cast<size_t>(kBlock)}},
        {kBlock + 1, {static_cast<size_t>(kBlock), 1}},
        {20 * kMiB, std::vector<size_t>(5, static_cast<size_t>(kBlock))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string bytes = fileContent(static_cast<size_t>(c.size), 21);
        test::RecordingProgress progress;
        const QiNiuUploadResult result = upload(source("up.bin", bytes), sha1HexOf(bytes), &progress);

        ASSERT_TRUE(store_.lastFile().has_value());
        EXPECT_EQ(sha1HexOf(*store_.lastFile()), sha1HexOf(bytes));
        EXPECT_EQ(result.sha1, sha1HexOf(bytes));
        const auto make = store_.service().lastRequest();
        EXPECT_EQ(make.path(), "/mkfile/" + std::to_string(c.size));
        EXPECT_EQ(make.header("Content-Type"), "text/plain");
        std::vector<size_t> sizes;
        for (const auto& block : blockRequests()) {
            sizes.push_back(block.body.size());
            EXPECT_EQ(block.header("Authorization"), std::string("UpToken ") + kToken);
        }
        EXPECT_EQ(sizes, c.blocks);
        EXPECT_FALSE(QiNiuApi::isUploading(sha1HexOf(bytes)));
        EXPECT_TRUE(progress.neverFalls());
    }
}

TEST_F(QiNiuStoreTest, AFailedBlockIsSentAgainOnTheStoredHostAtItsOffset) {
    // The store moves the blocks after the first to its second address.
    store_.setNextHost(store_.url("127.0.0.2"));
    const std::string bytes = fileContent(static_cast<size_t>(18 * kMiB), 22);
    const std::string path = source("up.bin", bytes);
    const std::string key = sha1HexOf(bytes);
    struct Row {
        const char* name;
        BlockFault fault;
        const char* message;
    };
    const Row rows[] = {
        {"wrong crc32", BlockFault::WrongCrc, "upload block failed"},
        {"server error", BlockFault::ServerError, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QiNiuApi::clearUploadState(key);
        store_.queueBlockFault(BlockFault::None);
        store_.queueBlockFault(BlockFault::None);
        store_.queueBlockFault(row.fault);
        try {
            upload(path, key);
            FAIL() << "the upload succeeded";
        } catch (const NimbException& error) {
            if (*row.message != '\0') {
                EXPECT_EQ(error.getMessage(), row.message);
            }
        }
        EXPECT_TRUE(QiNiuApi::isUploading(key));
        EXPECT_EQ(blockRequests().size(), 3u);

        upload(path, key);
        const auto blocks = blockRequests();
        ASSERT_EQ(blocks.size(), 3u);  // blocks 3, 4 and 5 (2 MiB)
        EXPECT_EQ(blocks[0].body, bytes.substr(static_cast<size_t>(2 * kBlock), static_cast<size_t>(kBlock)));
        EXPECT_EQ(blocks[0].localAddress, "127.0.0.2");
        EXPECT_EQ(blocks[2].body.size(), static_cast<size_t>(2 * kMiB));
        EXPECT_EQ(sha1HexOf(*store_.lastFile()), key);
        EXPECT_FALSE(QiNiuApi::isUploading(key));
    }
}

TEST_F(QiNiuStoreTest, ContextsTheStoreNoLongerKnowsAreForgotten) {
    const auto [bytes, path, key] = uploadStoppedAtSecondBlock(23);
    ASSERT_TRUE(QiNiuApi::isUploading(key));
    store_.expireBlocks();
    blockRequests();

    try {
        upload(path, key);
        FAIL() << "expired contexts made a file";
    } catch (const NimbException& error) {
        EXPECT_EQ(error.getCode(), 400);
    }
    EXPECT_FALSE(QiNiuApi::isUploading(key));
    EXPECT_EQ(blockRequests().size(), 2u);

    // The next upload starts from the first block.
    upload(path, key);
    EXPECT_EQ(blockRequests().size(), 3u);
    EXPECT_EQ(sha1HexOf(*store_.lastFile()), key);
}

// The service hands out a new authorisation for a new upload of the same file: the blocks made
// under another token, or at another upload address, make no file of it, and the host the store
// named for them is not the new upload's.
TEST_F(QiNiuStoreTest, AnUploadUnderAnotherAuthorisationStartsAgainFromTheFirstBlock) {
    constexpr const char* kNextToken = "qiniu-token:def=";
    store_.addToken(kNextToken);
    struct Row {
        const char* name;
        const char* token;
        const char* address;   // of the new upload
        const char* nextHost;  // the address the store names for the blocks after the first
    };
    const Row rows[] = {
        {"another token", kNextToken, "127.0.0.1", "127.0.0.2"},
        {"the same token at another upload address", kToken, "127.0.0.2", "127.0.0.1"},
    };
    unsigned seed = 26;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store_.setNextHost(store_.url(row.nextHost));
        const auto [bytes, path, key] = uploadStoppedAtSecondBlock(++seed);
        ASSERT_TRUE(QiNiuApi::isUploading(key));
        blockRequests();

        QiNiuUploadInfo next = info();
        next.token = row.token;
        next.upload_url = store_.url(row.address);
        const QiNiuUploadResult result = QiNiuApi().uploadBlocks(next, LocalPath(path), key, nullptr);
        EXPECT_EQ(result.sha1, key);
        EXPECT_EQ(store_.lastFile(), bytes);
        const auto blocks = blockRequests();
        ASSERT_EQ(blocks.size(), 3u);
        EXPECT_EQ(blocks[0].body, bytes.substr(0, static_cast<size_t>(kBlock)));
        EXPECT_EQ(blocks[0].localAddress, row.address);
        for (const auto& block : blocks) {
            EXPECT_EQ(block.header("Authorization"), std::string("UpToken ") + row.token);
        }
        EXPECT_FALSE(QiNiuApi::isUploading(key));
    }
}

TEST_F(QiNiuStoreTest, ACancelStopsBeforeTheNextBlock) {
    const std::string bytes = fileContent(static_cast<size_t>(20 * kMiB), 24);
    const std::string key = sha1HexOf(bytes);
    test::RecordingProgress cancelling(10.0 * kMiB);
    EXPECT_THROW(upload(source("up.bin", bytes), key, &cancelling), NimbException);
    EXPECT_EQ(cancelling.reportsAfterCancel(), 0u);
    EXPECT_LE(blockRequests().size(), 3u);
    EXPECT_EQ(store_.filesMade(), 0u);
    EXPECT_TRUE(QiNiuApi::isUploading(key));
    QiNiuApi::clearUploadState(key);
    EXPECT_FALSE(QiNiuApi::isUploading(key));
}

// A store that holds a block without answering fails that exchange within the transport's
// low-speed window, not at the three-hour total time-out; the block is then sent again.
TEST_F(QiNiuStoreTest, AStalledBlockIsGivenUpWithinTheLowSpeedWindowAndSentAgain) {
    deploy({{"transport/low_speed_bytes", "1"}, {"transport/low_speed_seconds", "1"}});
    const std::string bytes = fileContent(static_cast<size_t>(2 * kBlock), 25);
    store_.queueBlockFault(BlockFault::None);
    store_.queueBlockFault(BlockFault::Stall);

    upload(source("up.bin", bytes), sha1HexOf(bytes));
    // The kit went on while the store still held the block.
    EXPECT_EQ(store_.stallsHeld(), 1u);
    store_.releaseStalls();
    EXPECT_EQ(blockRequests().size(), 3u);
    EXPECT_EQ(store_.filesMade(), 1u);
    EXPECT_EQ(store_.lastFile(), bytes);
}

TEST_F(QiNiuStoreTest, AnUnreadableFileSendsNothing) {
    EXPECT_THROW(upload(local("missing.bin"), "k"), NimbException);
    EXPECT_EQ(store_.service().requestCount(), 0u);
    EXPECT_FALSE(QiNiuApi::isUploading("k"));
}

}  // namespace
}  // namespace pellora
