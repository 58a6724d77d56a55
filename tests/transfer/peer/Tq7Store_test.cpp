// The TQ7 back-end's uploads through s3rver, each step signed by a stand-in of the document
// service; faults through a relay in front of the store and a stand-in store.
#include <chrono>
#include <string>
#include <vector>

#include "core/logging/DefaultDumpHandlerImpl.h"
#include "core/logging/LogSettings.h"
#include "core/logging/ReqResDumper.h"
#include "core/logging/TaskLog.h"
#include "core/transport/NimbException.h"
#include "core/util/LocalPath.h"
#include "pellora/Session.h"
#include "pellora/TQ7UploadAuthInfo.h"
#include "support/ByteFaultRelay.h"
#include "support/LogCapture.h"
#include "support/S3rverPeer.h"
#include "support/StandInService.h"
#include "support/Tq7SigningStandIn.h"
#include "transfer/Tq7Api.h"
#include "transfer/peer/TransferPeer.h"

namespace pellora {
namespace {

using test::ByteFaultRelay;
using test::fileContent;
using test::kMiB;
using test::readBinaryFile;
using test::S3rverPeer;
using test::sha1HexOf;
using test::StandInAnswer;
using test::StandInService;
using test::Tq7SigningStandIn;

constexpr const char* kBucket = "tq7-bucket";
constexpr const char* kType = "application/octet-stream";

class Tq7StoreTest : public test::TransferPeerTest {
protected:
    // The order matters: the deployment brings the test CA into force first, and the signer needs
    // storeBase(), which reads the port of a store that is already running.
    void SetUp() override {
        deploy();
        store_ = std::make_unique<S3rverPeer>(std::vector<std::string>{kBucket});
        signer_ = std::make_unique<Tq7SigningStandIn>(storeBase(), kBucket, S3rverPeer::kAccessKey,
                                                      S3rverPeer::kSecretKey);
    }

    std::string storeBase() const { return "https://127.0.0.1:" + std::to_string(store_->port()); }

    // Each call builds a new Tq7Api, so a resume in these tests can't lean on anything kept in the
    // object; what is left of an upload is found by its resume key. The callback captures the
    // fixture, so the returned object must not outlive the test.
    Tq7Api api() {
        return Tq7Api(nullptr, [this](const Session&, const std::string& key, const std::string& stage,
                                      const std::string& uploadId, const std::string& type, int part) {
            return signer_->signStep(key, stage, uploadId, type, part);
        });
    }

    void uploadMultipart(const std::string& key, const std::string& path, const std::string& resumeKey,
                         IProcessCallback* progress = nullptr) {
        api().uploadMultipart(session_, signer_->multipartStart(key, kType), LocalPath(path), resumeKey,
                              progress);
    }

    // The steps signed since the last clearSteps(), in order. Any stage other than "uploading"
    // becomes 0, so two parts and a completion read {1, 2, 0}; an abort would read 0 as well.
    std::vector<int> partsSigned() const {
        std::vector<int> parts;
        for (const auto& step : signer_->steps()) {
            parts.push_back(step.stage == "uploading" ? step.partNumber : 0);
        }
        return parts;
    }

    // Counts over the store's whole log, which clearSteps() does not touch. A count of 1 after a
    // failed try and its resume therefore means the resume started nothing new.
    size_t startsSeen() const {
        size_t count = 0;
        const std::string log = store_->log();
        // One log line per multipart upload started.
        for (size_t at = log.find("?uploads 200"); at != std::string::npos;
             at = log.find("?uploads 200", at + 1)) {
            ++count;
        }
        return count;
    }

    std::string stored(const std::string& key, size_t size) const {
        return store_->storedObject(kBucket, key, size);
    }

    // The signer is declared after the store, so it is destroyed first.
    Session session_;
    std::unique_ptr<S3rverPeer> store_;
    std::unique_ptr<Tq7SigningStandIn> signer_;
};

TEST_F(Tq7StoreTest, ASinglePutStoresTheWholeFile) {
    // The sizes take in the empty file, which must still be stored as an object, and one that the
    // multipart path would split into four parts.
    for (const long long size : {0LL, 1LL, 20 * kMiB}) {
        SCOPED_TRACE(size);
        const std::string bytes = fileContent(static_cast<size_t>(size), 7);
        const std::string key = "single/" + std::to_string(size);
        test::RecordingProgress progress;
        api().upload(signer_->singlePut(key, kType), LocalPath(source("up.bin", bytes)), &progress);
        EXPECT_EQ(sha1HexOf(stored(key, bytes.size())), sha1HexOf(bytes));
        EXPECT_TRUE(progress.neverFalls());
    }
}

TEST_F(Tq7StoreTest, AMultipartUploadSendsFiveMiBPartsInOrder) {
    struct Case {
        long long size;
        std::vector<int> steps;  // part numbers signed; 0 for the completion
    };
    // The rows sit on the 5 MiB boundary: exactly 5 MiB is one part, one byte more adds a second
    // part of a single byte, and 20 MiB gives four full parts with no empty fifth before the
    // completion.
    const Case cases[] = {
        {1, {1, 0}},
        {5 * kMiB, {1, 0}},
        {5 * kMiB + 1, {1, 2, 0}},
        {20 * kMiB, {1, 2, 3, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The signer lives for the whole test, so without this the steps of earlier rows would
        // show up in this row's list.
        signer_->clearSteps();
        const std::string bytes = fileContent(static_cast<size_t>(c.size), 3);
        const std::string key = "multi/" + std::to_string(c.size);
        test::RecordingProgress progress;
        uploadMultipart(key, source("up.bin", bytes), sha1HexOf(bytes), &progress);

        EXPECT_EQ(sha1HexOf(stored(key, bytes.size())), sha1HexOf(bytes));
        EXPECT_EQ(partsSigned(), c.steps);
        // A completed upload must leave no resume state, or a later upload of the same content
        // would try to go on with a finished upload id.
        EXPECT_FALSE(Tq7Api::isUploading(sha1HexOf(bytes)));
        EXPECT_TRUE(progress.neverFalls());
        EXPECT_EQ(progress.lastDone(), static_cast<double>(c.size));
    }
    EXPECT_TRUE(store_->pendingUploads(kBucket).empty());
}

TEST_F(Tq7StoreTest, AnInterruptedUploadGoesOnWithTheNextMissingPart) {
    ByteFaultRelay relay("127.0.0.1", store_->port());
    signer_->setBaseUrl("https://127.0.0.1:" + std::to_string(relay.port()));
    const std::string bytes = fileContent(static_cast<size_t>(20 * kMiB), 11);
    const std::string path = source("up.bin", bytes);
    const std::string resumeKey = sha1HexOf(bytes);
    // The store becomes unreachable in the middle of part 3, for the retry as well.
    relay.cutOffAfter(ByteFaultRelay::Direction::ToServer, 12 * kMiB);
    // Both calls below use this one start, so the second differs from the first only in the resume
    // state it finds.
    TQ7UploadAuthInfo start = signer_->multipartStart("resumed", kType);
    // Sends the request that starts the upload through the relay too, not just the signed parts.
    start.upload_url =
        "https://127.0.0.1:" + std::to_string(relay.port()) + "/" + kBucket + "/resumed?uploads";
    EXPECT_THROW(api().uploadMultipart(session_, start, LocalPath(path), resumeKey, nullptr), NimbException);
    EXPECT_TRUE(Tq7Api::isUploading(resumeKey));
    // Parts 1 and 2 take 10 MiB, so the cut at 12 MiB falls inside part 3. Part 3 is listed once
    // although it is tried twice: the retry does not ask for another signature.
    EXPECT_EQ(partsSigned(), (std::vector<int>{1, 2, 3})) << store_->log();

    relay.restore();
    signer_->clearSteps();
    test::RecordingProgress progress;
    api().uploadMultipart(session_, start, LocalPath(path), resumeKey, &progress);

    // No new upload id: part 3 is sent again from offset 10 MiB, then 4, then the completion.
    EXPECT_EQ(startsSeen(), 1u) << store_->log();
    EXPECT_EQ(partsSigned(), (std::vector<int>{3, 4, 0}));
    // The first step is part 3 and the last the completion; both must carry the id under which
    // parts 1 and 2 were stored.
    EXPECT_EQ(signer_->steps().front().uploadId, signer_->steps().back().uploadId);
    // Progress on a resume counts the parts already stored, so the first report is at 10 MiB or
    // more instead of near zero.
    EXPECT_GE(progress.reports().front().second, 10.0 * kMiB);
    EXPECT_EQ(sha1HexOf(stored("resumed", bytes.size())), sha1HexOf(bytes)) << store_->log();
    EXPECT_FALSE(Tq7Api::isUploading(resumeKey));
}

// A store that stops reading a part fails it within the transport's low-speed window, on the
// second try as well; the next upload goes on with that part under the same upload id.
TEST_F(Tq7StoreTest, AStalledPartFailsWithinTheLowSpeedWindowAndIsSentAgainNextTime) {
    // Replaces the deployment from SetUp; deploy() adds the test CA again, so only the low-speed
    // limits differ. The one-second window keeps the test short.
    deploy({{"transport/low_speed_bytes", "1"}, {"transport/low_speed_seconds", "1"}});
    const std::string bytes = fileContent(static_cast<size_t>(12 * kMiB), 43);
    const std::string path = source("up.bin", bytes);
    const std::string resumeKey = sha1HexOf(bytes);
    const TQ7UploadAuthInfo start = signer_->multipartStart("stalled", kType);
    ByteFaultRelay relay("127.0.0.1", store_->port());
    signer_->setBaseUrl("https://127.0.0.1:" + std::to_string(relay.port()));
    // Part 2 stalls 2 MiB in, whether it goes on part 1's connection or a new one, and so does its
    // second try.
    for (const long long after : {7 * kMiB, 2 * kMiB, 2 * kMiB}) {
        // On part 1's connection, 7 MiB is its 5 MiB plus 2 MiB of part 2, and the retry meets the
        // next fault. If part 2 opens its own connection, part 1 ends short of 7 MiB, and part 2
        // and its retry meet the two 2 MiB faults.
        ByteFaultRelay::Fault stall =
            ByteFaultRelay::Fault::stallAfterBytes(ByteFaultRelay::Direction::ToServer, after);
        // Far longer than the one-second window, so the client's time-out must come first; a stall
        // that ended by itself would make the error prove nothing.
        stall.maxStall = std::chrono::seconds(60);
        relay.queueFault(stall);
    }

    try {
        api().uploadMultipart(session_, start, LocalPath(path), resumeKey, nullptr);
        FAIL() << "the stalled upload succeeded";
    } catch (const NimbException& error) {
        EXPECT_TRUE(error.isSocketTimeout()) << error.getMessage();
    }
    // The kit gave up on its own (a time-out, not the relay's reset) while the store still stalled.
    EXPECT_FALSE(relay.anyStallRanOut());
    EXPECT_EQ(partsSigned(), (std::vector<int>{1, 2}));
    ASSERT_TRUE(Tq7Api::isUploading(resumeKey));

    // The resume goes straight to the store, because a queued stall may be left over in the relay.
    signer_->setBaseUrl(storeBase());
    signer_->clearSteps();
    api().uploadMultipart(session_, start, LocalPath(path), resumeKey, nullptr);
    EXPECT_EQ(startsSeen(), 1u) << store_->log();
    // 12 MiB is parts of 5, 5 and 2 MiB; with only part 1 done, parts 2 and 3 and the completion
    // remain.
    EXPECT_EQ(partsSigned(), (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(sha1HexOf(stored("stalled", bytes.size())), sha1HexOf(bytes)) << store_->log();
    EXPECT_FALSE(Tq7Api::isUploading(resumeKey));
}

TEST_F(Tq7StoreTest, ACancelBetweenPartsKeepsThePartsDone) {
    const std::string bytes = fileContent(static_cast<size_t>(20 * kMiB), 13);
    const std::string path = source("up.bin", bytes);
    const std::string resumeKey = sha1HexOf(bytes);
    test::RecordingProgress cancelling(10.0 * kMiB);
    EXPECT_THROW(uploadMultipart("cancelled", path, resumeKey, &cancelling), NimbException);
    EXPECT_EQ(cancelling.reportsAfterCancel(), 0u);
    EXPECT_TRUE(Tq7Api::isUploading(resumeKey));
    const size_t partsBefore = partsSigned().size();
    // An upper bound, not an exact list: 10 MiB is the end of part 2, and part 3 may or may not
    // have been signed by the time the cancel takes effect.
    EXPECT_LE(partsBefore, 3u);

    uploadMultipart("cancelled", path, resumeKey);
    EXPECT_EQ(sha1HexOf(stored("cancelled", bytes.size())), sha1HexOf(bytes));
    EXPECT_EQ(startsSeen(), 1u);
}

// The resume key is the hash of the content, so both uploads here share it. The object key has to
// be compared as well, or the second object's parts would go to the first one's upload id.
TEST_F(Tq7StoreTest, AResumeStateServesOnlyTheSameObject) {
    ByteFaultRelay relay("127.0.0.1", store_->port());
    signer_->setBaseUrl("https://127.0.0.1:" + std::to_string(relay.port()));
    const std::string bytes = fileContent(static_cast<size_t>(12 * kMiB), 17);
    const std::string path = source("up.bin", bytes);
    const std::string resumeKey = sha1HexOf(bytes);
    // Cuts inside part 2, so part 1 is stored and there is a state worth resuming.
    relay.cutOffAfter(ByteFaultRelay::Direction::ToServer, 6 * kMiB);
    EXPECT_THROW(uploadMultipart("first-name", path, resumeKey), NimbException);
    ASSERT_TRUE(Tq7Api::isUploading(resumeKey));
    relay.restore();
    signer_->setBaseUrl(storeBase());
    // Taken before clearSteps() drops the steps that hold it.
    const std::string oldId = signer_->steps().front().uploadId;
    signer_->clearSteps();

    // The same content under another object key starts its own upload.
    uploadMultipart("other-name", path, resumeKey);
    EXPECT_EQ(startsSeen(), 2u);
    EXPECT_NE(signer_->steps().front().uploadId, oldId);
    EXPECT_EQ(partsSigned(), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(sha1HexOf(stored("other-name", bytes.size())), sha1HexOf(bytes));
}

// A stand-in store for what s3rver does not do: refusing an upload id, answering without an
// ETag, aborting.
class Tq7StandInStoreTest : public Tq7StoreTest {
protected:
    // The base SetUp still starts the real store, which failHalfway() and the final uploads use.
    // The PUT route reads partAnswer_ at each request, so a test can set the answer after the
    // route is in place.
    void SetUp() override {
        Tq7StoreTest::SetUp();
        standIn_.route(
            "PUT", std::string("/") + kBucket + "/*",
            [this](const test::RecordedRequest&) { return partAnswer_; }, StandInService::Auth::Unsigned);
        standIn_.route(
            "DELETE", std::string("/") + kBucket + "/*",
            [](const test::RecordedRequest&) { return StandInAnswer::text(204, ""); },
            StandInService::Auth::Unsigned);
    }

    // A failed first try through the real store leaves parts 1 and 2 behind.
    std::string failHalfway(const std::string& bytes) {
        // The relay ends with this method while the signer still points at it, so the caller must
        // set a new base URL before the next signed step.
        ByteFaultRelay relay("127.0.0.1", store_->port());
        signer_->setBaseUrl("https://127.0.0.1:" + std::to_string(relay.port()));
        relay.cutOffAfter(ByteFaultRelay::Direction::ToServer, 12 * kMiB);
        const std::string resumeKey = sha1HexOf(bytes);
        EXPECT_THROW(uploadMultipart("obj", source("up.bin", bytes), resumeKey), NimbException);
        EXPECT_TRUE(Tq7Api::isUploading(resumeKey));
        // Leaves the step list empty, so that what a test reads afterwards belongs to its own
        // second try.
        signer_->clearSteps();
        return resumeKey;
    }

    StandInService standIn_;
    StandInAnswer partAnswer_;
};

TEST_F(Tq7StandInStoreTest, AnUploadIdTheStoreRefusesIsForgotten) {
    const std::string bytes = fileContent(static_cast<size_t>(16 * kMiB), 19);
    const std::string resumeKey = failHalfway(bytes);
    signer_->setBaseUrl(standIn_.url());
    partAnswer_ = StandInAnswer::text(
        404, "<?xml version=\"1.0\"?><Error><Code>NoSuchUpload</Code><Message>expired</Message></Error>",
        "application/xml");
    try {
        // The file written by failHalfway() is used again, so content and resume key match the
        // stored state.
        uploadMultipart("obj", local("up.bin"), resumeKey);
        FAIL() << "an expired upload id was accepted";
    } catch (const NimbXmlException& error) {
        EXPECT_STREQ(error.getResult(), "NoSuchUpload");
    }
    // Unlike a broken connection, this refusal must drop the state: if the id were kept, every
    // later try would be refused the same way.
    EXPECT_FALSE(Tq7Api::isUploading(resumeKey));

    // The next try starts a new upload at the real store and completes it.
    signer_->setBaseUrl(storeBase());
    signer_->clearSteps();
    uploadMultipart("obj", local("up.bin"), resumeKey);
    // All of the 16 MiB goes again, as parts of 5, 5, 5 and 1 MiB, since parts stored under the
    // old id are of no use to a new upload.
    EXPECT_EQ(partsSigned(), (std::vector<int>{1, 2, 3, 4, 0}));
    EXPECT_EQ(sha1HexOf(stored("obj", bytes.size())), sha1HexOf(bytes));
}

TEST_F(Tq7StandInStoreTest, APartWithoutETagFailsAndKeepsTheGoodParts) {
    const std::string bytes = fileContent(static_cast<size_t>(16 * kMiB), 23);
    const std::string resumeKey = failHalfway(bytes);
    signer_->setBaseUrl(standIn_.url());
    partAnswer_ = StandInAnswer::text(200, "");
    try {
        uploadMultipart("obj", local("up.bin"), resumeKey);
        FAIL() << "a part without ETag was accepted";
    } catch (const NimbException& error) {
        EXPECT_EQ(error.getMessage(), "uploadPart partNumber3: can't find ETag in Response Header");
    }
    ASSERT_TRUE(Tq7Api::isUploading(resumeKey));
    // The upload stops at the bad part: no part 4, and no completion that would lack part 3's
    // ETag.
    EXPECT_EQ(partsSigned(), (std::vector<int>{3}));

    // Back at the real store, part 3 goes again and the object is whole.
    signer_->setBaseUrl(storeBase());
    signer_->clearSteps();
    uploadMultipart("obj", local("up.bin"), resumeKey);
    EXPECT_EQ(partsSigned(), (std::vector<int>{3, 4, 0}));
    EXPECT_EQ(sha1HexOf(stored("obj", bytes.size())), sha1HexOf(bytes));
}

TEST_F(Tq7StandInStoreTest, AnAbortNamesTheStoredUploadOnce) {
    // With no state under the key there is no upload id to name, so neither the signer nor the
    // store may be asked.
    api().abortMultipart(session_, "never-stored");
    EXPECT_TRUE(signer_->steps().empty());
    EXPECT_EQ(standIn_.requestCount(), 0u);

    const std::string bytes = fileContent(static_cast<size_t>(16 * kMiB), 29);
    const std::string resumeKey = failHalfway(bytes);
    signer_->setBaseUrl(standIn_.url());
    api().abortMultipart(session_, resumeKey);

    ASSERT_EQ(signer_->steps().size(), 1u);
    const auto step = signer_->steps().front();
    EXPECT_EQ(step.stage, "abort");
    EXPECT_EQ(step.partNumber, 0);
    EXPECT_EQ(step.objectKey, "obj");
    ASSERT_EQ(standIn_.requestCount(), 1u);
    const test::RecordedRequest request = standIn_.lastRequest();
    EXPECT_EQ(request.method, "DELETE");
    // The id in the request must be the one that was signed, and it comes from the stored state,
    // as the caller passes only the resume key.
    EXPECT_EQ(request.queryValue("uploadId"), step.uploadId);
    EXPECT_EQ(request.body, "");
    EXPECT_TRUE(request.hasHeader("authorization"));
    EXPECT_FALSE(Tq7Api::isUploading(resumeKey));
}

// Calls uploadPart directly with a signature the store refuses, so that the failed request and its
// answer are written to the task log.
TEST_F(Tq7StoreTest, AFailedStepsLogShowsNoSignedUrl) {
    setLogThreshold(0);
    installDefaultDumpHandler();
    test::LogCapture log;
    Tq7BlockUploadInfo step = signer_->signStep("obj", "uploading", "Secret0Upload0Id", kType, 1);
    step.authorization = "AWS " + std::string(S3rverPeer::kAccessKey) + ":Zm9yZ2VkLXNpZ25hdHVyZQ==";
    beginTaskLog(701, "task_upload", false);
    EXPECT_THROW(api().uploadPart(step, "Secret0Upload0Id", 1, "abc", 3, nullptr, 0, 3), NimbXmlException);
    endTaskLog();
    // The captured log is read only after this sync.
    ASSERT_TRUE(log.sync());
    setDumpHandler(nullptr);
    setLogThreshold(1);

    const std::string block = log.blockContaining("-->task [701]");
    // Shows that the block holds this request; without it, the checks for absent text below would
    // also pass on an empty block.
    ASSERT_NE(block.find("from[Tq7Api::uploadPart]"), std::string::npos) << block;
    // Each masked character becomes one #: the part number 1 gives one, the 16-character upload id
    // gives sixteen.
    EXPECT_NE(block.find("/obj?partNumber=#&uploadId=################"), std::string::npos) << block;
    EXPECT_EQ(block.find("Secret0Upload0Id"), std::string::npos) << block;
    EXPECT_EQ(block.find("Zm9yZ2VkLXNpZ25hdHVyZQ"), std::string::npos) << block;
    // The store's error code must stay readable, since masking it would leave the log useless for
    // finding the cause.
    EXPECT_NE(block.find("<Code>SignatureDoesNotMatch</Code>"), std::string::npos) << block;
}

}  // namespace
}  // namespace pellora
