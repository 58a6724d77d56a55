// The synchronous requests of file transfers against the document service's stand-in, with a
// session the account stand-in issued: the authorisations name the stores a test configured, and
// what an upload commits is what a later download is sent to.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/AccountLoginApi.h"
#include "api/dovi/DoviFileApi.h"
#include "api/dovi/peer/V1FileRecords.h"
#include "core/config/NimbConfig.h"
#include "core/json/JsonGetters.h"
#include "core/transport/NimbException.h"
#include "support/AccountStandIn.h"
#include "support/AwaitedAnswer.h"
#include "support/DoviFileStandIn.h"
#include "support/DoviStandIn.h"
#include "support/FixedServers.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"
#include "transfer/FileBlockHashes.h"

namespace pellora::test {
namespace {

constexpr char kAccount[] = "cy@pellora.test";
constexpr char kPassword[] = "store answers";
constexpr char kUserId[] = "10003";
// A file of kBlock + 1 bytes is therefore the smallest that splits into two blocks, one full and
// one of a single byte.
constexpr long long kBlock = FileBlockHashes::kBlockSize;

// The result word and status of a failed synchronous request.
std::string refusal(const std::function<void()>& call) {
    // Only NimbException is turned into text, such as "400 StoreNotSupported". Another exception
    // type escapes and fails the test. A call that goes through yields "accepted", which has no
    // status in front and so cannot match an expected refusal.
    try {
        call();
    } catch (const NimbException& e) {
        return std::to_string(e.getCode()) + " " + e.getResult();
    }
    return "accepted";
}

class V1FileStoreAnswers : public ::testing::Test {
protected:
    // The order matters. The account has to exist and both server contexts have to be set before
    // the sign-in, because the sign-in call is given no server address.
    V1FileStoreAnswers() {
        accounts_.addAccount({kAccount, kPassword, kUserId, "Cy", "13700000000"});
        NimbConfig::instance().setAccountContext(accountServer_);
        NimbConfig::instance().setDoviContext(doviServers_);
        // The session comes back through this callback object, not as a return value, and value()
        // hands it over.
        auto signedIn = awaited<Session>();
        AccountLoginApi().signin(kAccount, kPassword, signedIn);
        session_ = signedIn->value();

        // Stores on loopback addresses, as a transfer test points them at its peers.
        stores_.uploadChoice = {{"bigtq7_tq7", "bigtq7"}, {"bigtq7_tq7_qn_rv", "rv"}};
        stores_.s3Url = "https://127.0.0.1:4569";
        stores_.s3AccessKey = "S3RVER";
        stores_.s3SecretKey = "S3RVER-secret";
        stores_.tq7Url = "https://127.0.0.1:8443";
        stores_.qiniuUrl = "https://127.0.0.1:8444/qn";
        // Two nodes let a test tell the whole list from its first entry: an upload plan names
        // both, while the download addresses are expected to begin with the first.
        stores_.rvNodeUrls = {"https://127.0.0.1:8445/rv", "https://127.0.0.1:8446/rv"};
        stores_.rvSecureKey = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
        // Store fields not set above keep the defaults of DoviStores, and the tests compare
        // against stores_ itself instead of repeating those values. A test that edits stores_
        // later calls setStores again to pass the change on.
        files_.setStores(stores_);
    }
    ~V1FileStoreAnswers() override {
        // NimbConfig is a singleton that outlives the fixture, so the contexts are emptied here to
        // keep the next test from finding this one's servers.
        NimbConfig::instance().setAccountContext(std::weak_ptr<INimbAccountContext>());
        NimbConfig::instance().setDoviContext(std::weak_ptr<INimbDoviContext>());
        // The services stop before the stand-ins that their handlers call.
        documents_.reset();
        drive_.reset();
        accountService_.reset();
    }

    // Only the store varies between calls. It may be a single name or several joined by
    // underscores. The request asks for the existence check, and the outcome follows
    // stores_.exist.
    UnivUploadAuthInfo uploadTo(const std::string& store) {
        UnivUploadRequest request;
        request.parentid = "0";
        request.store = store;
        request.name = "report.docx";
        request.sha1 = v1file::kAbcSha1;
        request.size = 3;
        request.check_exist = true;
        return api_.requestUnivUploadSync(session_, request);
    }

    // The block hashes of a file of size bytes.
    FileBlockHashes hashesOf(long long size) {
        // Every call overwrites the same file, so earlier contents are lost.
        const std::string path = folder_.filePath("upload.bin").toStdString();
        // The stream is a temporary that is destroyed at the end of this statement. That flushes
        // and closes the file, so compute() reads all of its bytes.
        std::ofstream(path, std::ios::binary) << std::string(static_cast<size_t>(size), 'x');
        return FileBlockHashes::compute(path);
    }

    TestDeployment deployment_{{{"tls/ca_bundle", TestCa::instance().caFile()}}};
    std::unique_ptr<StandInService> accountService_ = std::make_unique<StandInService>();
    std::unique_ptr<StandInService> documents_ = std::make_unique<StandInService>();
    // The lambda is called on the spot, because the options have to be filled in before the
    // service is constructed and a member initialiser has room for only one expression.
    std::unique_ptr<StandInService> drive_ = std::make_unique<StandInService>([] {
        StandInService::Options options;
        options.addresses = {"127.0.0.2"};
        return options;
    }());
    // The access id and secret come from the deployment defaults, and deployment_ is given an
    // override for the CA bundle alone, so both sides draw on the same pair.
    AccountStandIn accounts_{*accountService_, TestDeployment::defaults()["account/access_id"],
                             TestDeployment::defaults()["account/secret_key"]};
    DoviStandIn dovi_{*documents_, *drive_, accounts_};
    DoviFileStandIn files_{dovi_, *documents_};
    std::shared_ptr<FixedAccountServer> accountServer_ =
        std::make_shared<FixedAccountServer>(accountService_->url());
    std::shared_ptr<FixedDoviServers> doviServers_ = std::make_shared<FixedDoviServers>(documents_->url());
    QTemporaryDir folder_;
    DoviStores stores_;
    Session session_;
    DoviFileApi api_;
};

TEST_F(V1FileStoreAnswers, UploadAuthorisationsCarryTheConfiguredStores) {
    const UnivUploadAuthInfo s3 = uploadTo("s3");
    EXPECT_EQ(s3.store, "s3");
    const S3UploadAuthInfo credentials = s3.getS3UploadAuthInfo();
    EXPECT_EQ(credentials.accesskey, "S3RVER");
    EXPECT_EQ(credentials.secretkey, "S3RVER-secret");
    // The session token and bucket are not set by the fixture, so these two lines check that the
    // defaults of DoviStores travel through the answer.
    EXPECT_EQ(credentials.sessiontoken, stores_.s3SessionToken);
    EXPECT_EQ(credentials.bucket, stores_.s3Bucket);
    EXPECT_EQ(credentials.key, v1file::kAbcSha1);

    // The store picked from the list is "bigtq7", yet its authorisation is read with the same
    // getter as for TQ7.
    const UnivUploadAuthInfo tq7 = uploadTo("bigtq7_tq7");
    EXPECT_EQ(tq7.store, "bigtq7");
    const TQ7UploadAuthInfo put = tq7.getTQ7UploadAuthInfo();
    // The address is the configured tq7Url, then "/pellora/", then the object key, which for a new
    // upload is the SHA-1 of the content.
    EXPECT_EQ(put.upload_url, std::string("https://127.0.0.1:8443/pellora/") + v1file::kAbcSha1);
    EXPECT_EQ(put.authorization, stores_.tq7Authorization);
    EXPECT_EQ(put.object_key, v1file::kAbcSha1);
    EXPECT_EQ(put.content_type, stores_.tq7ContentType);
    // The date depends on the clock, so only its time zone suffix is checked.
    EXPECT_NE(put.date.find(" GMT"), std::string::npos) << put.date;

    const QiNiuUploadInfo qn = uploadTo("qn").getQiNiuUploadInfo();
    EXPECT_EQ(qn.upload_url, "https://127.0.0.1:8444/qn");
    EXPECT_EQ(qn.token, stores_.qiniuToken);

    EXPECT_EQ(uploadTo("bigtq7_tq7_qn_rv").store, "rv");
    EXPECT_FALSE(uploadTo("rv").exist);

    // With exist set, the answer reports the content as already stored, and the proposed name
    // comes back as fname with exist_fname raised. The earlier uploads in this test need the flag
    // still off.
    stores_.exist = true;
    stores_.proposedName = "report (2).docx";
    files_.setStores(stores_);
    const UnivUploadAuthInfo existing = uploadTo("qn");
    EXPECT_TRUE(existing.exist);
    EXPECT_TRUE(existing.exist_fname);
    EXPECT_EQ(existing.fname, "report (2).docx");

    EXPECT_EQ(refusal([&] { uploadTo("floppy"); }), "400 StoreNotSupported");
}

TEST_F(V1FileStoreAnswers, MultipartStepsAreSignedForTheirPartAndUploadId) {
    // The part number and upload id both end up in the query of the signed address. The empty
    // content type is answered with the configured one.
    const Tq7BlockUploadInfo part = api_.requestTq7BlockSync(session_, "obj-1", "uploading", "up-9", "", 2);
    EXPECT_EQ(part.url, "https://127.0.0.1:8443/pellora/obj-1?partNumber=2&uploadId=up-9");
    EXPECT_EQ(part.object_key, "obj-1");
    EXPECT_EQ(part.authorization, stores_.tq7Authorization);
    EXPECT_EQ(part.content_type, stores_.tq7ContentType);
    // Completing concerns the whole upload, so part 0 is accepted and partNumber is left out of
    // the address. A content type that is given, here "text/plain", replaces the configured one.
    const Tq7BlockUploadInfo done =
        api_.requestTq7BlockSync(session_, "obj-1", "complete", "up-9", "text/plain", 0);
    EXPECT_EQ(done.url, "https://127.0.0.1:8443/pellora/obj-1?uploadId=up-9");
    EXPECT_EQ(done.content_type, "text/plain");
    // The step "uploading" has to name a real part, so the 0 that "complete" accepts is refused
    // here.
    EXPECT_EQ(refusal([&] { api_.requestTq7BlockSync(session_, "obj-1", "uploading", "up-9", "", 0); }),
              "400 InvalidArgument");
}

TEST_F(V1FileStoreAnswers, AnRvUploadIsPlannedPerBlockAndDownloadedByTheSameBlocks) {
    // One byte over a block gives two hashes, for kBlock bytes and for 1 byte. The same hashes
    // sent with a size of kBlock are one byte too many and are refused below.
    const FileBlockHashes hashes = hashesOf(kBlock + 1);
    const RVUploadBlocksInfo plan =
        api_.requestBlockUploadSync(session_, "", "0", kBlock + 1, "big.bin", hashes);
    EXPECT_EQ(plan.node_urls, stores_.rvNodeUrls);
    EXPECT_EQ(plan.secure_key, stores_.rvSecureKey);
    ASSERT_EQ(plan.block_metas.size(), 2u);
    EXPECT_EQ(refusal([&] { api_.requestBlockUploadSync(session_, "", "0", kBlock, "big.bin", hashes); }),
              "400 InvalidArgument")
        << "the blocks must add up to the size";

    BlockedCommitInfo commit;
    // An RV file is named by its file meta; its store id is sent as an empty text.
    commit.storid = "";
    // The pointer reaches into plan, which stays in scope until after the commit, so the text is
    // still valid when the request is made.
    commit.file_meta = plan.file_meta.c_str();
    commit.name = "big.bin";
    commit.sha1 = hashes.getFileSha1();
    commit.store = "rv";
    // One entry for each of the two planned blocks, in block order.
    commit.commit_metas = {"cm-0", "cm-1"};
    commit.size = kBlock + 1;
    const FileInfo committed = api_.commitBlockedRoamingFileSync(session_, "44", commit);
    EXPECT_EQ(committed.fileid, "44");
    EXPECT_EQ(committed.fsha, hashes.getFileSha1());

    // File "44" is known to the service only through the commit above. The store in the answer is
    // the one the file was committed to.
    const UnivDownloadInfo where = api_.getUnivDownloadInfoSync(session_, true, "bigtq7_tq7_qn_rv", "44");
    EXPECT_EQ(where.store, "rv");
    const RVDownloadBlocksInfo blocks = where.getRVDownloadLBlocksInfo();
    EXPECT_EQ(blocks.sha1, hashes.getFileSha1());
    EXPECT_EQ(blocks.secure_key, stores_.rvSecureKey);
    ASSERT_EQ(blocks.blocks.size(), 2u);
    std::vector<std::string> plannedSha1s;
    // begin() and end() come from separate getBlockInfos() calls, so that method has to return the
    // same container each time for the comparison to hold.
    for (auto it = hashes.getBlockInfos().begin(); it != hashes.getBlockInfos().end(); ++it) {
        plannedSha1s.push_back(getJsonString(*it, "sha1"));
    }
    // An assertion rather than an expectation, because the loop below indexes both entries.
    ASSERT_EQ(plannedSha1s.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(blocks.blocks[i].sha1, plannedSha1s[i]);
        // For kBlock + 1 bytes the first block is full and the second holds the 1 byte left over.
        EXPECT_EQ(blocks.blocks[i].size, i == 0 ? kBlock : 1);
        ASSERT_EQ(blocks.blocks[i].urls.size(), 1u);
        // rfind with position 0 matches only at the start, so this is a prefix test. The rest of
        // the address is left open and printed on failure.
        EXPECT_EQ(blocks.blocks[i].urls[0].rfind(stores_.rvNodeUrls[0], 0), 0u) << blocks.blocks[i].urls[0];
    }

    // When the content is already stored there is nothing to send: the plan carries a store id and
    // no block metas, so a caller must not expect one meta per block.
    stores_.exist = true;
    files_.setStores(stores_);
    const RVUploadBlocksInfo stored =
        api_.requestBlockUploadSync(session_, "", "0", kBlock + 1, "big.bin", hashes);
    EXPECT_FALSE(stored.stoid.empty());
    EXPECT_TRUE(stored.block_metas.empty());
}

TEST_F(V1FileStoreAnswers, OnePieceUploadsAreDownloadedFromTheirStore) {
    // The third value is the object key, which reappears at the end of the download address after
    // the S3 url and "/pellora-files/".
    const FileInfo s3 = api_.commitRoamingFileSync(session_, "45", {"a.docx", "ab", "s3-key", "", 3});
    EXPECT_EQ(s3.fileid, "45");
    const UnivDownloadInfo fromS3 = api_.getUnivDownloadInfoSync(session_, false, "s3", "45");
    EXPECT_EQ(fromS3.store, "s3");
    EXPECT_EQ(fromS3.getS3DownloadInfo().url, "https://127.0.0.1:4569/pellora-files/s3-key");

    // The blocked commit also serves a file stored in one piece: it has no commit metas and is
    // found by its object key instead.
    BlockedCommitInfo qn;
    qn.name = "b.docx";
    qn.sha1 = "cd";
    qn.store = "qn";
    qn.object_key = "qn-key";
    qn.size = 9;
    api_.commitBlockedRoamingFileSync(session_, "46", qn);
    const UnivDownloadInfo fromQn =
        api_.getUnivHistoryDownloadInfoSync(session_, true, "bigtq7_tq7_qn_rv", "46");
    EXPECT_EQ(fromQn.store, "qn");
    const QiNiuDownloadInfo view = fromQn.getQiNiuDownloadInfo();
    EXPECT_EQ(view.url, "https://127.0.0.1:8444/qn/qn-key");
    EXPECT_EQ(view.sha1, "cd");

    DoviStoredFile tq7;
    tq7.store = "tq7";
    tq7.key = "tq7-key";
    tq7.sha1 = "ef";
    files_.addFile("47", tq7);
    const TQ7DownloadInfo fromTq7 =
        api_.getUnivDownloadInfoSync(session_, true, "", "47").getTQ7DownloadInfo();
    EXPECT_EQ(fromTq7.url, "https://127.0.0.1:8443/pellora/tq7-key");
    EXPECT_EQ(fromTq7.sha1, "ef");
}

// The stand-in serves every operation of the client with an answer its record accepts.
TEST_F(V1FileStoreAnswers, EveryOperationIsAnswered) {
    using v1file::record;
    const Session& s = session_;
    DoviFileApi& f = api_;
    const long long size = 3;
    UnivUploadRequest upload;
    upload.store = "qn";
    upload.name = "a.docx";
    upload.sha1 = v1file::kAbcSha1;
    upload.size = size;
    BlockedCommitInfo blocked;
    blocked.name = "a.docx";
    blocked.sha1 = v1file::kAbcSha1;
    blocked.store = "qn";
    blocked.commit_metas = {"cm-0"};
    blocked.size = size;
    BlockedFileCreateInfo created;
    created.name = "a.docx";
    created.sha1 = v1file::kAbcSha1;
    created.store = "qn";
    created.size = size;
    const FileCommitInfo commit{"a.docx", v1file::kAbcSha1, "k-1", "", size};
    const std::vector<std::function<std::shared_ptr<void>(Delivery&)>> operations = {
        [&](Delivery& d) {
            // Operations that deliver no value use voidRecorder; the others name the type they
            // expect.
            auto c = voidRecorder(d);
            f.ping(s, "x", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<FileUploadPermission>(d);
            f.getUploadPermission(s, "5", "0", size, "a", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<FileInfo>(d);
            f.getFileMetadata(s, "41", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<FileExtraInfo>(d);
            f.getFileExtraInfo(s, "41", "roaming", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<UnivUploadAuthInfo>(d);
            f.requestUnivUpload(s, upload, c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<Tq7BlockUploadInfo>(d);
            // Like "complete", the step "abort" concerns the whole upload and passes part 0.
            f.requestTq7Block(s, "k", "abort", "u", "", 0, c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<RVUploadBlocksInfo>(d);
            // The size has to agree with these hashes, since a plan whose blocks do not add up to
            // it is refused.
            f.requestBlockUpload(s, "", "0", size, "a", v1file::abcHashes(), c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<FileInfo>(d);
            f.commitBlockedFile(s, "5", "0", nullptr, blocked, c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<FileInfo>(d);
            f.commitBlockedRoamingFile(s, "44", blocked, c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<UnivDownloadInfo>(d);
            f.getUnivDownloadInfo(s, false, "qn", "44", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<UnivDownloadInfo>(d);
            f.getUnivHistoryDownloadInfo(s, true, "", "61", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<RVUploadBlocksInfo>(d);
            f.requestRVUpload(s, "", "0", size, "a", v1file::abcHashes(), c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<FileInfo>(d);
            f.commitFile(s, "5", "0", commit, c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<FileInfo>(d);
            f.commitRoamingFile(s, "45", commit, c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<std::vector<FileInfo>>(d);
            f.listFiles(s, "40", "", nullptr, nullptr, "", "", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<std::vector<FailInfo>>(d);
            f.deleteFiles(s, "5", {"11"}, c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<std::vector<FailInfo>>(d);
            f.moveFiles(s, "5", {"11"}, "6", "7", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<std::vector<FailInfo>>(d);
            f.copyFiles(s, "5", "6", "7", {"11"}, c);
            return c;
        },
        [&](Delivery& d) {
            auto c = voidRecorder(d);
            f.renameFile(s, "41", "b.docx", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<std::vector<PreVersionInfo>>(d);
            f.getPreVersions(s, "41", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<RVDownloadInfo>(d);
            f.getRVDownloadInfo(s, "41", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<RVDownloadBlocksInfo>(d);
            f.getRVDownloadBlocksInfo(s, "41", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<RVDownloadBlocksInfo>(d);
            f.getHistoryRVDownloadBlocksInfo(s, "61", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<std::string>(d);
            f.getUploadUrl(s, "5", "0", "a", size, c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<FileInfo>(d);
            f.createFile(s, "5", "0", commit, c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<FileInfo>(d);
            f.createBlockedRoamingFile(s, created, c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<S3UploadAuthInfo>(d);
            f.getS3UploadAuthInfo(s, "5", "0", "a", size, "ab", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<S3DownloadInfo>(d);
            f.getS3DownloadInfo(s, "45", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<FileInfo>(d);
            f.newEmptyFile(s, "5", "0", "a", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<std::vector<RemarkInfo>>(d);
            f.getFileRemarks(s, "41", "", "", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<std::vector<FailInfo>>(d);
            f.moveTmpRoamingFiles(s, {"44"}, "7", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<FilePath>(d);
            f.getFilePath(s, "41", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<std::string>(d);
            f.getPreviewUrl(s, "41", "", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = voidRecorder(d);
            f.checkFileExistence(s, "0", "a", c);
            return c;
        },
        [&](Delivery& d) {
            auto c = record<TipsDelete>(d);
            f.deleteTips(s, "7", c);
            return c;
        },
    };
    // Guards against an entry being dropped unnoticed. Adding an operation to the list means
    // raising this number.
    ASSERT_EQ(operations.size(), 35u);
    for (size_t i = 0; i < operations.size(); ++i) {
        // The trace counts from 1, so a failure in "operation 9" belongs to operations[8], the
        // blocked roaming commit.
        SCOPED_TRACE("operation " + std::to_string(i + 1));
        // A fresh Delivery for each operation lets the count below start from zero.
        Delivery delivery;
        // The recorder has to stay alive until the answer arrives. Being declared after delivery,
        // it is also destroyed before it, so the reference it was given does not dangle.
        const std::shared_ptr<void> keep = operations[i](delivery);
        const std::string delivered = delivery.wait();
        // Exactly one answer is required: this catches a callback that was never called as well as
        // one that has been called twice by then.
        ASSERT_EQ(delivery.count(), 1u) << "no answer";
        // Only the absence of a leading "failed" is checked; the delivered values themselves are
        // covered by the other tests where they matter.
        EXPECT_NE(delivered.rfind("failed", 0), 0u) << delivered;
    }
    EXPECT_EQ(dovi_.refusedRequests(), 0);
}

TEST_F(V1FileStoreAnswers, TheV3CommitAndDownloadsReachTheService) {
    const FileInfoV3 committed = api_.commitFileV3Sync(session_, "5", "0", "c.docx", 10, "ab", "s1", "",
                                                       "tq7", "", {3}, {"red"}, {"Docs"});
    EXPECT_EQ(committed.fname, "c.docx");
    EXPECT_EQ(committed.groupid, "5");
    // No store is named here, and the answer is "tq7". The group comes before the file in this
    // call, but after it in the history call below. All of these are plain strings, so swapped
    // arguments would still compile.
    EXPECT_EQ(api_.getDownloadInfoV3Sync(session_, "5", "41", false, nullptr).store, "tq7");
    // Here a store is named, and the answer follows it.
    EXPECT_EQ(api_.getHistoryDownloadInfoV3Sync(session_, "41", "5", "61", false, "qn").store, "qn");
    EXPECT_EQ(dovi_.refusedRequests(), 0);
}

}  // namespace
}  // namespace pellora::test
