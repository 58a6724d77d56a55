// The RV back-end: block uploads to the RV stand-in, enciphered block downloads from nginx; the
// blocks checked with OpenSSL's own RC4.
#include <chrono>
#include <string>
#include <vector>

#include "core/logging/DefaultDumpHandlerImpl.h"
#include "core/logging/LogSettings.h"
#include "core/logging/ReqResDumper.h"
#include "core/logging/TaskLog.h"
#include "core/transport/NimbException.h"
#include "core/util/LocalPath.h"
#include "pellora/RVDownloadInfo.h"
#include "pellora/RVUploadBlocksInfo.h"
#include "support/ByteFaultRelay.h"
#include "support/LogCapture.h"
#include "support/NginxServer.h"
#include "support/OpenSslRc4.h"
#include "support/RvStandIn.h"
#include "transfer/RVApi.h"
#include "transfer/peer/TransferPeer.h"

namespace pellora {
namespace {

using test::ByteFaultRelay;
using test::fileContent;
using test::kMiB;
using test::NginxServer;
using test::openSslRc4;
using test::pathExists;
using test::readBinaryFile;
using test::RvStandIn;
using test::sha1HexOf;
using test::writeBinaryFile;
using ChunkFault = RvStandIn::ChunkFault;

// 32 hex digits, used as secure_key in both plans and given to openSslRc4, so the kit and OpenSSL
// work with the same key. It has to stay valid hex, because a non-hex key is refused before
// anything is sent. The log test also searches for this exact text.
constexpr const char* kKey = "6b2f9a01c3d4e5f60718293a4b5c6d7e";
// Plans and expected bytes are both cut at this size, which must equal the kit's own: a file of 2
// * kBlock + 1 bytes is accepted with three block metas and refused with two or four.
constexpr size_t kBlock = 4 * 1024 * 1024;

// Rounds up: 0 bytes give 0 blocks, 1 and kBlock bytes give 1, kBlock + 1 bytes give 2. An empty
// file therefore needs a plan without blocks.
size_t blockCount(size_t size) {
    return (size + kBlock - 1) / kBlock;
}

// Googletest builds a new fixture object for each test, so store_ and its request count start
// afresh. Within one test the counts add up unless clearRequests() is called.
class RvUploadTest : public test::TransferPeerTest {
protected:
    void SetUp() override { deploy(); }

    // The plan the document service would answer: metas with characters a query must not take raw.
    RVUploadBlocksInfo plan(size_t blocks) const {
        RVUploadBlocksInfo info;
        info.file_meta = "file&meta=1 +/%";
        info.secure_key = kKey;
        info.node_urls = {store_.nodeUrl()};
        for (size_t i = 0; i < blocks; ++i) {
            RVUploadBlockInfo block;
            // The index makes the metas differ, so a chunk sent under the wrong block's meta shows
            // up. The '#', '&' and '=' would cut or split a query if sent raw.
            block.block_meta = "block#" + std::to_string(i) + "&x=y";
            // Block 0 is flagged as existing, yet the tests expect a chunk for it too: the flag
            // does not let the kit skip a block.
            block.is_existed = i == 0 ? 1 : 0;
            info.block_metas.push_back(block);
        }
        return info;
    }

    RvStandIn store_;
};

TEST_F(RvUploadTest, EachBlockArrivesEncipheredAsOneChunk) {
    // The sizes lie on both sides of a block boundary and give 0, 1, 1, 2 and 5 blocks; the last
    // one is 20 MiB.
    for (const size_t size : {size_t{0}, size_t{1}, kBlock, kBlock + 1, size_t{20} * kBlock / 4}) {
        SCOPED_TRACE(size);
        store_.service().clearRequests();
        // Read after the clear, so before + i is the chunk of block i for this size, whatever
        // earlier sizes left in the list.
        const size_t before = store_.chunks().size();
        const std::string bytes = fileContent(size, 31);
        const RVUploadBlocksInfo info = plan(blockCount(size));
        test::RecordingProgress progress;

        const std::vector<std::string> metas =
            RVApi().uploadBlocks(info, LocalPath(source("up.bin", bytes)), &progress);

        const auto chunks = store_.chunks();
        // Both counts are asserted, not just expected, because the loop below indexes chunks and
        // block_metas by them.
        ASSERT_EQ(chunks.size() - before, blockCount(size));
        ASSERT_EQ(metas.size(), blockCount(size));
        for (size_t i = 0; i < metas.size(); ++i) {
            // RC4 is its own inverse, so the enciphering function also deciphers the body. substr
            // clips the last block: with kBlock + 1 bytes, i = 1 compares a single byte.
            const auto& chunk = chunks[before + i];
            // A fresh keystream per block: each deciphers on its own.
            EXPECT_EQ(openSslRc4(kKey, chunk.body), bytes.substr(i * kBlock, kBlock));
            EXPECT_EQ(chunk.fileMeta, info.file_meta);
            EXPECT_EQ(chunk.blockMeta, info.block_metas[i].block_meta);
            // The returned metas are the store's answers in block order, not the metas of the
            // plan.
            EXPECT_EQ(metas[i], "commit:" + info.block_metas[i].block_meta);
        }
        for (const auto& request : store_.service().requests()) {
            EXPECT_EQ(request.header("Content-Type"), "application/octet-stream");
        }
        EXPECT_TRUE(progress.neverFalls());
        // An empty file has no block to send, so no final report is demanded of it.
        if (size > 0) {
            EXPECT_EQ(progress.lastDone(), static_cast<double>(size));
        }
    }
}

TEST_F(RvUploadTest, AChunkTheStoreDidNotCompleteFailsTheUpload) {
    const std::string bytes = fileContent(3 * kBlock, 32);
    const std::string path = source("up.bin", bytes);
    // Faults are used up in order, one per chunk: the first chunk passes and the second is
    // answered as not completed.
    store_.queueChunkFault(ChunkFault::None);
    store_.queueChunkFault(ChunkFault::NotCompleted);
    try {
        RVApi().uploadBlocks(plan(3), LocalPath(path), nullptr);
        FAIL() << "the upload succeeded";
    } catch (const NimbException& error) {
        EXPECT_EQ(error.getMessage(), "upload block failed");
    }
    // Block 0 and the failed block 1 make two requests. Block 1 is not sent again after such an
    // answer, and block 2 is not started.
    EXPECT_EQ(store_.service().requestCount(), 2u);

    store_.queueChunkFault(ChunkFault::ServerError);
    EXPECT_THROW(RVApi().uploadBlocks(plan(3), LocalPath(path), nullptr), NimbException);
    // The count runs on from the 2 above, so the server error cost a single request: no second try
    // and no further block.
    EXPECT_EQ(store_.service().requestCount(), 3u);
}

// The key that enciphers the blocks never reaches a log, not even the dump of a failed chunk; the
// metas are logged encoded only, as sent.
TEST_F(RvUploadTest, AFailedChunksLogShowsNoKey) {
    // One byte over a block makes two blocks, which plan(2) fits. A plan that did not fit would be
    // refused before any request, and there would be no failed chunk to log.
    const std::string path = source("up.bin", fileContent(kBlock + 1, 34));
    store_.queueChunkFault(ChunkFault::ServerError);
    // The threshold and the dump handler are set before the task starts, so the failing exchange
    // is logged with its dump.
    setLogThreshold(0);
    installDefaultDumpHandler();
    test::LogCapture log;
    beginTaskLog(702, "task_upload", false);
    EXPECT_THROW(RVApi().uploadBlocks(plan(2), LocalPath(path), nullptr), NimbException);
    endTaskLog();
    ASSERT_TRUE(log.sync());
    setDumpHandler(nullptr);
    setLogThreshold(1);

    const std::string block = log.blockContaining("-->task [702]");
    // Asserted first, because the two checks below would also pass on a log that does not mention
    // the chunk.
    ASSERT_NE(block.find("upload_block_chunk"), std::string::npos) << block;
    EXPECT_EQ(block.find(kKey), std::string::npos) << block;
    // An encoded '&' is written %26, so this text matches the raw meta and not the encoded one.
    EXPECT_EQ(block.find("file&meta"), std::string::npos) << block;
}

TEST_F(RvUploadTest, APlanThatDoesNotFitTheFileSendsNothing) {
    // 2 * kBlock + 1 bytes need three blocks. plan(2) and plan(4) are each off by one, and the
    // plan(3) rows fit the file but for the one field they spoil.
    const std::string path = source("up.bin", fileContent(2 * kBlock + 1, 33));
    struct Row {
        const char* name;
        RVUploadBlocksInfo info;
    };
    std::vector<Row> rows;
    rows.push_back({"too few block metas", plan(2)});
    rows.push_back({"too many block metas", plan(4)});
    RVUploadBlocksInfo noNodes = plan(3);
    noNodes.node_urls.clear();
    rows.push_back({"no node URL", noNodes});
    RVUploadBlocksInfo noKey = plan(3);
    noKey.secure_key = "";
    rows.push_back({"no key", noKey});
    RVUploadBlocksInfo badKey = plan(3);
    badKey.secure_key = "xyz";
    rows.push_back({"no hex key", badKey});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW(RVApi().uploadBlocks(row.info, LocalPath(path), nullptr), NimbException);
    }
    // Zero over all five rows: a plan is checked as a whole before block 0 goes out, so a refused
    // one leaves no part of the file at the store.
    EXPECT_EQ(store_.service().requestCount(), 0u);

    // Content the store holds already needs no block.
    RVUploadBlocksInfo existing;
    // This plan has no metas, node URL or key, though the file is three blocks long. It is
    // accepted with an empty result, so the stoid has to be looked at before the checks that
    // refused the rows above.
    existing.stoid = "sto-1";
    EXPECT_TRUE(RVApi().uploadBlocks(existing, LocalPath(path), nullptr).empty());
    EXPECT_EQ(store_.service().requestCount(), 0u);
}

// A store that stops reading a chunk fails that exchange within the transport's low-speed window,
// not at the three-hour total time-out; the block is sent again and the upload goes on.
TEST_F(RvUploadTest, AStalledChunkIsGivenUpWithinTheLowSpeedWindowAndSentAgain) {
    // A second deploy() replaces the settings from SetUp with a window of one second, so the stall
    // is noticed long before the relay's 60 seconds are over.
    deploy({{"transport/low_speed_bytes", "1"}, {"transport/low_speed_seconds", "1"}});
    ByteFaultRelay relay("127.0.0.1", store_.service().port());
    // 1 MiB is a quarter of a block, so the stall falls inside the body of block 0.
    ByteFaultRelay::Fault stall =
        ByteFaultRelay::Fault::stallAfterBytes(ByteFaultRelay::Direction::ToServer, kMiB);
    stall.maxStall = std::chrono::seconds(60);
    // One fault is queued, so the connection made after the stalled one passes through.
    relay.queueFault(stall);
    const std::string bytes = fileContent(2 * kBlock, 40);
    RVUploadBlocksInfo info = plan(2);
    // The plan names the relay's port instead of the store's own URL; otherwise the blocks would
    // go past the relay and meet no stall.
    info.node_urls = {"https://127.0.0.1:" + std::to_string(relay.port()) + "/rv"};

    const std::vector<std::string> metas =
        RVApi().uploadBlocks(info, LocalPath(source("up.bin", bytes)), nullptr);

    // The kit gave up on the first try of block 0 while the store still stalled, and tried again.
    EXPECT_FALSE(relay.anyStallRanOut());
    // The stalled connection is lost, so the second try needs another. Block 1 may share that one
    // or open a third, hence a lower bound.
    EXPECT_GE(relay.connectionCount(), 2u);
    const auto chunks = store_.chunks();
    // Two chunks, not three: the try that broke off inside its body does not count as a chunk.
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(openSslRc4(kKey, chunks[0].body) + openSslRc4(kKey, chunks[1].body), bytes);
    EXPECT_EQ(metas.size(), 2u);
}

TEST_F(RvUploadTest, ACancelStopsBeforeTheNextBlock) {
    const std::string bytes = fileContent(5 * kBlock, 34);
    // Cancels at 2.5 blocks, in the middle of the third. Blocks 0 to 2 may have reached the store
    // by then, blocks 3 and 4 must not, which gives the limit of 3 requests below.
    test::RecordingProgress cancelling(2.5 * kBlock);
    EXPECT_THROW(RVApi().uploadBlocks(plan(5), LocalPath(source("up.bin", bytes)), &cancelling),
                 NimbException);
    EXPECT_EQ(cancelling.reportsAfterCancel(), 0u);
    EXPECT_LE(store_.service().requestCount(), 3u);
}

// nginx is started anew for each test, so its access log begins empty. The test that expects no
// request at all relies on this.
class RvDownloadTest : public test::TransferPeerTest {
protected:
    void SetUp() override {
        deploy();
        server_ = std::make_unique<NginxServer>();
    }

    // The file's blocks enciphered with OpenSSL's RC4 and served by nginx; the download plan.
    RVDownloadBlocksInfo serveBlocks(const std::string& bytes) {
        RVDownloadBlocksInfo info;
        info.secure_key = kKey;
        info.sha1 = sha1HexOf(bytes);
        // An empty file yields a plan without blocks; kBlock + 1 bytes yield one block of kBlock
        // bytes and one of 1 byte.
        for (size_t i = 0; i * kBlock < bytes.size(); ++i) {
            const std::string plain = bytes.substr(i * kBlock, kBlock);
            const std::string name = "block" + std::to_string(i);
            // The names depend on the index alone, so a later call overwrites the blocks of an
            // earlier one. A test that spoils a served block must do it after this call.
            writeBinaryFile(server_->file(name), openSslRc4(kKey, plain));
            RVDownloadBlockInfo block;
            // The block's SHA-1 is taken over the plain bytes, so it can be checked only after
            // deciphering. RC4 keeps the length, so the size holds for both forms.
            block.sha1 = sha1HexOf(plain);
            block.size = static_cast<long long>(plain.size());
            block.urls = {server_->url("/" + name)};
            info.blocks.push_back(block);
        }
        return info;
    }

    std::unique_ptr<NginxServer> server_;
};

TEST_F(RvDownloadTest, BlocksAreDecipheredIntoTheWholeFile) {
    for (const size_t size : {size_t{0}, size_t{1}, kBlock, kBlock + 1, 5 * kBlock}) {
        SCOPED_TRACE(size);
        const std::string bytes = fileContent(size, 35);
        const std::string target = local("doc" + std::to_string(size));
        // Older content makes the test cover replacement as well. For size 0 the target must end
        // up empty, not keep the five old bytes.
        writeBinaryFile(target, "older");
        test::RecordingProgress progress;
        RVApi().downloadBlocks(serveBlocks(bytes), target, &progress);
        EXPECT_EQ(sha1HexOf(readBinaryFile(target)), sha1HexOf(bytes));
        EXPECT_FALSE(pathExists(target + ".dl"));
        EXPECT_TRUE(progress.neverFalls());
    }
}

TEST_F(RvDownloadTest, ABlockThatIsNotWholeNeverReachesTheTarget) {
    // Blocks of 4 MiB, 4 MiB and 10 bytes. The spoiled one is the middle one, so a good block
    // comes before it.
    const std::string bytes = fileContent(2 * kBlock + 10, 36);
    const std::string target = local("doc");
    struct Row {
        const char* name;
        std::string served;  // what nginx serves as block 1
        bool urlMissing;
    };
    // Block 1 is declared as kBlock bytes and served with kBlock + 1, kBlock - 1 and kBlock + 100,
    // or not at all. The first row deciphers to the right content plus one byte, so cutting it to
    // the declared size would hide the fault.
    const Row rows[] = {
        {"longer than its size", openSslRc4(kKey, bytes.substr(kBlock, kBlock)) + "x", false},
        {"shorter than its size", openSslRc4(kKey, bytes.substr(kBlock, kBlock - 1)), false},
        {"longer than a block", std::string(kBlock + 100, 'e'), false},
        {"missing", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Restores a good block1 for each row; the row's own bytes must be written after it.
        RVDownloadBlocksInfo info = serveBlocks(bytes);
        if (row.urlMissing) {
            info.blocks[1].urls = {server_->url("/nothing-here")};
        } else {
            writeBinaryFile(server_->file("block1"), row.served);
        }
        writeBinaryFile(target, "older");
        try {
            RVApi().downloadBlocks(info, target, nullptr);
            FAIL() << "the download succeeded";
        } catch (const NimbException& error) {
            // rfind with position 0 tests for a prefix, so the text after it may differ from row
            // to row.
            EXPECT_EQ(error.getMessage().rfind("RV DownLoad Fail.", 0), 0u) << error.getMessage();
        }
        EXPECT_EQ(readBinaryFile(target), "older");
        // A run starts again from the first block: nothing it wrote is left beside the target.
        EXPECT_FALSE(pathExists(target + ".dl"));
    }
}

TEST_F(RvDownloadTest, ContentWithAnotherSha1IsDropped) {
    const std::string bytes = fileContent(kBlock + 5, 37);
    RVDownloadBlocksInfo info = serveBlocks(bytes);
    // Both blocks still match their own SHA-1, so they are fetched and accepted, and it is the
    // check over the whole file that fails.
    info.sha1 = sha1HexOf("something else");
    const std::string target = local("doc");
    writeBinaryFile(target, "older");
    try {
        RVApi().downloadBlocks(info, target, nullptr);
        FAIL() << "the download succeeded";
    } catch (const NimbException& error) {
        EXPECT_EQ(error.getMessage(), "file sha1 mismatch after download file!");
    }
    EXPECT_EQ(readBinaryFile(target), "older");
    EXPECT_FALSE(pathExists(target + ".dl"));
}

TEST_F(RvDownloadTest, AnUnusablePlanTouchesNothing) {
    // 100 bytes make one block, so blocks[0] exists in each of the plans spoiled below.
    const std::string bytes = fileContent(100, 38);
    const std::string target = local("doc");
    writeBinaryFile(target, "older");
    RVDownloadBlocksInfo badSha1 = serveBlocks(bytes);
    // Not a SHA-1 in hex, and with path separators in it: the plan has to be refused before this
    // text is put to any use.
    badSha1.sha1 = "../../x";
    RVDownloadBlocksInfo bigBlock = serveBlocks(bytes);
    // One byte over the block size, in the plan alone; the served file still has its 100 bytes.
    bigBlock.blocks[0].size = static_cast<long long>(kBlock) + 1;
    RVDownloadBlocksInfo noUrl = serveBlocks(bytes);
    noUrl.blocks[0].urls.clear();
    RVDownloadBlocksInfo noKey = serveBlocks(bytes);
    noKey.secure_key.clear();
    for (const RVDownloadBlocksInfo* info : {&badSha1, &bigBlock, &noUrl, &noKey}) {
        EXPECT_THROW(RVApi().downloadBlocks(*info, target, nullptr), NimbException);
    }
    EXPECT_EQ(readBinaryFile(target), "older");
    EXPECT_FALSE(pathExists(target + ".dl"));
    // An empty log shows that the plans were refused before the first GET, not after a block had
    // been fetched.
    EXPECT_EQ(server_->accessLog(), "");
}

TEST_F(RvDownloadTest, ACancelStopsBeforeTheNextBlock) {
    const std::string bytes = fileContent(5 * kBlock, 39);
    const std::string target = local("doc");
    // Cancels once two of the five blocks are done. Unlike uploadBlocks, downloadBlocks returns
    // normally after a cancel, so a caller cannot take a return without an exception for a
    // finished file.
    test::RecordingProgress cancelling(2.0 * kBlock);
    RVApi().downloadBlocks(serveBlocks(bytes), target, &cancelling);
    EXPECT_EQ(cancelling.reportsAfterCancel(), 0u);
    EXPECT_FALSE(pathExists(target));
    // Just the last block is checked, which leaves room for a block that was already under way
    // when the cancel came.
    EXPECT_FALSE(server_->accessLogShows("GET /block4", 200)) << server_->accessLog();
}

}  // namespace
}  // namespace pellora
