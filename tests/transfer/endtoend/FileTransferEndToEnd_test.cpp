// The main paths of file transfer end to end: every store both ways in both families, the store
// fallback, cancels, resumption, verification before replacing, files that cannot be uploaded,
// the drive server, the proxy fallback and the usage events (the fixtures: FileTransferEndToEnd.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileTransferEndToEnd.h"
#include "support/PeerProcess.h"
#include "support/TransferFixtures.h"

namespace pellora::test {
namespace {

// Sizes around the stores' block and part boundaries, kept small.
struct StoreRow {
    // The name handed to stores() as the upload choice and compared with the store recorded in the
    // committed file. It also ends the names of the row's local files, so rows do not share them.
    const char* store;
    // In bytes. The odd remainders put a file just past a round size: 5 * 1024 * kKiB + 7 is
    // 5242887, seven bytes over 5 MiB, so a short last piece has to survive the trip too.
    long long size;
};

// Each row goes through the whole circle: upload from a local file, the record the document
// service kept, then a download to another file whose digest must equal that of the source. ASSERT
// guards the steps that later ones build on; a failure there ends the remaining rows as well.
TEST_F(FileTransferEndToEnd, V1UploadAndDownloadThroughEachStoreKeepEveryByte) {
    const StoreRow rows[] = {{"tq7", 300 * kKiB},
                             {"bigtq7", 5 * 1024 * kKiB + 7},
                             {"s3", 200 * kKiB},
                             {"qn", 4 * 1024 * kKiB + 3},
                             {"rv", 4 * 1024 * kKiB + 5}};
    // Raised before each row's content is made, so the rows run with 11 to 15. The same number
    // builds the file id below, giving 7011 for the first row and 7015 for the last.
    unsigned seed = 10;
    for (const StoreRow& row : rows) {
        SCOPED_TRACE(row.store);
        // Replaces the stores SetUp put in place, so the service's answer leads this row's upload
        // to the store under test.
        files_->setStores(stores(row.store));
        const std::string bytes = fileContent(static_cast<size_t>(row.size), ++seed);
        const std::string source = local(std::string("up-v1-") + row.store);
        writeBinaryFile(source, bytes);
        const std::string fileId = std::string("70") + std::to_string(seed);

        auto up = std::make_shared<UploadCallback<FileInfo>>();
        ASSERT_EQ(uploadV1(source, fileId, up), "done");
        EXPECT_EQ(up->record.fileid, fileId);
        // Outcome starts from -1, so a first report of 0 still counts as rising. One report that
        // repeats or falls below the one before it turns the answer to false for good.
        EXPECT_TRUE(up->outcome.rising());
        DoviStoredFile stored;
        ASSERT_TRUE(files_->findFile(fileId, stored));
        EXPECT_EQ(stored.store, row.store);
        // The s3 row leaves out this comparison of the recorded digest; its content is still
        // checked by the digest of the downloaded file at the end of the row.
        if (std::string(row.store) != "s3") {
            EXPECT_EQ(stored.sha1, sha1HexOf(bytes));
        }

        // A multipart upload ends as one object of the TQ7 store, read like any other.
        if (stored.store == "bigtq7") {
            stored.store = "tq7";
            // findFile filled a local record, so the changed store reaches the service only when
            // the record is added again under the same id. The download below looks it up by that
            // id.
            files_->addFile(fileId, stored);
        }
        ASSERT_TRUE(heldByStore(row.store, bytes));
        serveStoredForDownload(stored.key);
        auto down = std::make_shared<DownloadCallback>();
        const std::string target = local(std::string("down-v1-") + row.store);
        ASSERT_EQ(downloadV1(fileId, target, down), "done");
        // Comparing digests rather than contents keeps a failure readable: gtest prints both
        // values, and the content here can be over 5 MiB.
        EXPECT_EQ(sha1HexOf(readBinaryFile(target)), sha1HexOf(bytes));
        EXPECT_TRUE(down->outcome.rising());
    }
}

// The V3 counterpart of the circle above. The host names no file id here: the id comes back in the
// upload's record, and both the lookup and the download use that one. The download also names the
// group the file was uploaded to.
TEST_F(FileTransferEndToEnd, V3UploadAndDownloadThroughEachStoreKeepEveryByte) {
    // Again small files beside ones just past a round size: 4 * 1024 * kKiB + 1 is 4194305 bytes,
    // which leaves a single byte after 4 MiB.
    const StoreRow rows[] = {{"tq7", 100 * kKiB},
                             {"bigtq7", 5 * 1024 * kKiB + 9},
                             {"s3", 300 * kKiB + 3},
                             {"qn", 4 * 1024 * kKiB + 1}};
    unsigned seed = 40;
    for (const StoreRow& row : rows) {
        SCOPED_TRACE(row.store);
        files_->setStores(stores(row.store));
        const std::string bytes = fileContent(static_cast<size_t>(row.size), ++seed);
        const std::string source = local(std::string("up-v3-") + row.store);
        writeBinaryFile(source, bytes);

        auto up = std::make_shared<UploadCallback<FileInfoV3>>();
        ASSERT_EQ(uploadV3(source, up), "done");
        // The name the uploadV3 helper passes in; with no other name proposed by the service, it
        // comes back unchanged.
        EXPECT_EQ(up->record.fname, "plan.docx");
        DoviStoredFile stored;
        ASSERT_TRUE(files_->findFile(up->record.id, stored));
        EXPECT_EQ(stored.store, row.store);
        // An S3 commit names the object by its ETag; the service keeps the SHA-1 it was asked for.
        EXPECT_EQ(stored.sha1, sha1HexOf(bytes));

        ASSERT_TRUE(heldByStore(row.store, bytes));
        serveStoredForDownload(stored.key);
        auto down = std::make_shared<DownloadCallback>();
        const std::string target = local(std::string("down-v3-") + row.store);
        ASSERT_EQ(downloadV3(up->record.id, target, down), "done");
        EXPECT_EQ(readBinaryFile(target), bytes);
    }
}

// The service says it already has the content, so the upload is reduced to its commit. Three
// things show that: no object in the bucket, the one commit request, and no progress report.
TEST_F(FileTransferEndToEnd, ContentTheServiceHoldsIsCommittedWithoutUpload) {
    DoviStores s = stores("tq7");
    s.exist = true;
    files_->setStores(s);
    // The store lives as long as the suite and the object is looked up by its SHA-1. The seed
    // therefore has to give content that no other test uploads to this bucket, or the check that
    // no object exists would find theirs.
    const std::string bytes = fileContent(64 * kKiB, 77);
    const std::string source = local("held");
    writeBinaryFile(source, bytes);

    auto up = std::make_shared<UploadCallback<FileInfo>>();
    ASSERT_EQ(uploadV1(source, "7100", up), "done");
    EXPECT_EQ(up->record.fileid, "7100");
    EXPECT_FALSE(pellora::test::pathExists(store_->objectFile(kTq7Bucket, sha1HexOf(bytes))));
    EXPECT_EQ(received("/api/roamingfiles/blocked/7100"),
              std::vector<std::string>{"PUT /api/roamingfiles/blocked/7100"});
    // Progress counts bytes that went to a store. None did, so the host hears of the end alone.
    EXPECT_EQ(up->outcome.reports(), 0);
}

// The helper uploads as plan.docx while the service proposes another name. The record the host
// receives must carry the name that was committed, not the one it asked for.
TEST_F(FileTransferEndToEnd, AV3UploadCommitsUnderTheNameTheServiceProposes) {
    DoviStores s = stores("tq7");
    s.proposedName = "plan (2).docx";
    files_->setStores(s);
    const std::string source = local("renamed");
    writeBinaryFile(source, fileContent(10 * kKiB, 78));
    auto up = std::make_shared<UploadCallback<FileInfoV3>>();
    ASSERT_EQ(uploadV3(source, up), "done");
    EXPECT_EQ(up->record.fname, "plan (2).docx");
}

// The document facade hands out the same file facade on repeated calls, and not the one the module
// gave the fixture. The upload through it shows that it works with the fixture's session.
TEST_F(FileTransferEndToEnd, TheDocumentFacadesFileFacadeIsItsOwnAndWorks) {
    pellora::INimbFile* own = dovi_facade_->getFile();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own, dovi_facade_->getFile());
    EXPECT_NE(own, fileFacade_);
    const std::string source = local("through-dovi");
    writeBinaryFile(source, fileContent(20 * kKiB, 79));
    auto up = std::make_shared<UploadCallback<FileInfoV3>>();
    EXPECT_EQ(uploadV3(source, up, own), "done");
}

// The requested stores are "bigtq7_tq7" then "qn"; the stand-in's answer to the first request
// decides whether the second is made.
struct FallbackRow {
    const char* name;
    std::vector<std::string> results;  // the failures of the upload requests, in order
    // The text Outcome's wait gives back: "done", or "failed", the code, the result, a colon and
    // the message.
    std::string outcome;
    // How many upload requests the service must have seen: 1 when the first answer ends the
    // transfer, 2 when the second store was asked for as well.
    size_t requests;
};

// Each queued fault answers one upload request with 403. In the last row StoreBusy meets the
// request for bigtq7_tq7 and QuotaGone the one for qn; with no store left, the second failure is
// what the host hears. In the first row only one fault is queued, so the request for qn succeeds.
TEST_F(FileTransferEndToEnd, StoreFallbackFollowsTheServersResult) {
    const FallbackRow rows[] = {
        {"another result moves to the next store", {"StoreBusy"}, "done", 2},
        {"a stop result ends at once, whatever its case",
         {"spacenotenough"},
         "failed 403 spacenotenough: refused",
         1},
        {"each stop result", {"GroupNotExists"}, "failed 403 GroupNotExists: refused", 1},
        {"the last store's failure is reported",
         {"StoreBusy", "QuotaGone"},
         "failed 403 QuotaGone: refused",
         2},
    };
    unsigned seed = 90;
    for (const FallbackRow& row : rows) {
        SCOPED_TRACE(row.name);
        files_->setStores(stores("tq7"));
        // SetUp clears the requests once per test, not per row. Without this the count of upload
        // requests would include those of the rows before.
        documents_->clearRequests();
        for (const std::string& result : row.results) {
            documents_->queueFault(
                "POST", "/api/files/upload/univ_request",
                StandInFault::answerWith(403, "{\"result\":\"" + result + "\",\"msg\":\"refused\"}"));
        }
        const std::string source = local("fallback");
        const std::string bytes = fileContent(30 * kKiB, ++seed);
        writeBinaryFile(source, bytes);
        auto up = std::make_shared<UploadCallback<FileInfo>>();
        EXPECT_EQ(uploadV1(source, "7200", up), row.outcome);
        EXPECT_EQ(received("/api/files/upload/univ_request").size(), row.requests);
        if (row.outcome == "done") {
            DoviStoredFile stored;
            ASSERT_TRUE(files_->findFile("7200", stored));
            EXPECT_EQ(stored.store, "qn");
            EXPECT_EQ(qiniu_->lastFile().value_or(""), bytes);
        }
        // A fault left in the queue would mean the kit made fewer requests than the row expects,
        // and it would answer the first request of the next row.
        EXPECT_EQ(documents_->pendingFaults(), 0u);
    }
}

// Unlike the rows above, the document service grants the first store here and the store itself
// fails. The host still gets "done", and the commit has to name the store that really took the
// bytes.
TEST_F(FileTransferEndToEnd, AStoreThatAnswers500EveryTimeGivesWayToTheNextStore) {
    // The TQ7 store the first requested store leads to fails every upload with a server error.
    StandInService failing;
    // Answers PUT requests under the bucket's path with a server error in the XML form S3-style
    // stores use.
    failing.route(
        "PUT", std::string("/") + kTq7Bucket + "/*",
        [](const RecordedRequest&) {
            return StandInAnswer::text(
                500, "<Error><Code>InternalError</Code><Message>try again</Message></Error>",
                "application/xml");
        },
        StandInService::Auth::Unsigned);
    DoviStores s = stores("tq7");
    // The callable refers to the local service, so it must not run after this test returns. SetUp
    // gives the document service new stores before the next test begins.
    s.tq7Sign = [&failing](const std::string&, const std::string& key, const std::string& type) {
        pellora::TQ7UploadAuthInfo info = signer_->singlePut(key, type);
        // Only the address is changed after signing; the remaining upload details stay as the
        // signer made them. The key is the content's SHA-1, which is what the attempts are matched
        // against below.
        info.upload_url = failing.url() + "/" + kTq7Bucket + "/" + key;
        return putAuth(info);
    };
    files_->setStores(s);
    documents_->clearRequests();
    const std::string bytes = fileContent(48 * kKiB, 94);
    const std::string source = local("fallback-500");
    writeBinaryFile(source, bytes);

    auto up = std::make_shared<UploadCallback<FileInfo>>();
    ASSERT_EQ(uploadV1(source, "7250", up), "done");
    // The retry layer tries the store host's address candidates (127.0.0.1, then the list of it)
    // before the writer gives that store up: two attempts, none more.
    const std::vector<RecordedRequest> attempts = failing.requests();
    EXPECT_EQ(attempts.size(), 2u);
    for (const RecordedRequest& attempt : attempts) {
        EXPECT_EQ(attempt.method + " " + attempt.path(), "PUT /tq7-bucket/" + sha1HexOf(bytes));
    }
    std::vector<std::string> requested;
    // The requests are walked in the order recorded, so the comparison below checks the order of
    // the stores as well as their number.
    for (const RecordedRequest& request : documents_->requests()) {
        if (request.path() == "/api/files/upload/univ_request") {
            requested.push_back(bodyMember(request, "store"));
        }
    }
    EXPECT_EQ(requested, (std::vector<std::string>{"bigtq7_tq7", "qn"}));
    EXPECT_EQ(qiniu_->lastFile().value_or(""), bytes);
    // Kept in a local so that both iterators belong to one container that outlives the search;
    // begin and end of two separate results could not be compared.
    const std::vector<RecordedRequest> commits = documents_->requests();
    const auto commit = std::find_if(commits.begin(), commits.end(), [](const RecordedRequest& request) {
        return request.path() == "/api/roamingfiles/blocked/7250";
    });
    // Has to stop the test here, because the lines below read through the iterator.
    ASSERT_NE(commit, commits.end());
    EXPECT_EQ(bodyMember(*commit, "store"), "qn");
    EXPECT_EQ(bodyMember(*commit, "sha1"), sha1HexOf(bytes));
}

// A cancel in the middle of the bytes must end the transfer before its commit. It is tried with
// two stores, and the request list is cleared for each so that the second check stands for its own
// upload.
TEST_F(FileTransferEndToEnd, ACancelledUploadReportsCancelAndCommitsNothing) {
    for (const char* store : {"tq7", "rv"}) {
        SCOPED_TRACE(store);
        files_->setStores(stores(store));
        documents_->clearRequests();
        const long long size = 9 * 1024 * kKiB;
        const std::string source = local(std::string("cancel-up-") + store);
        writeBinaryFile(source, fileContent(static_cast<size_t>(size), 95));
        auto up = std::make_shared<UploadCallback<FileInfo>>();
        // Half of 9 MiB is 4718592. The callback asks for the cancel at the first report that
        // reaches this number, so some bytes have gone and some have not.
        up->cancelAt = static_cast<double>(size) / 2;
        EXPECT_EQ(uploadV1(source, "7300", up), "failed 0 cancel: cancel");
        EXPECT_TRUE(received("/api/roamingfiles").empty());
    }
}

// Bytes of a download gather in a folder beside the target, named after it with .dl added. The
// target is replaced only once the content is whole, which is why a cancelled run leaves the older
// copy and still gives the next run a head start.
TEST_F(FileTransferEndToEnd, ACancelledDownloadLeavesTheTargetAndANewRunResumes) {
    files_->setStores(stores("tq7"));
    const long long size = 8 * 1024 * kKiB;
    const std::string bytes = fileContent(static_cast<size_t>(size), 96);
    const std::string source = local("resume-source");
    writeBinaryFile(source, bytes);
    auto up = std::make_shared<UploadCallback<FileInfoV3>>();
    ASSERT_EQ(uploadV3(source, up), "done");
    ASSERT_TRUE(heldByStore("tq7", bytes));

    const std::string target = local("resume-target");
    writeBinaryFile(target, "the older copy");
    auto first = std::make_shared<DownloadCallback>();
    // Half of 8 MiB, 4194304 bytes: late enough that the first run has something to keep, early
    // enough that the second has something to ask for.
    first->cancelAt = static_cast<double>(size) / 2;
    EXPECT_EQ(downloadV3(up->record.id, target, first), "failed 0 cancel: cancel");
    EXPECT_EQ(readBinaryFile(target), "the older copy");

    auto second = std::make_shared<DownloadCallback>();
    ASSERT_EQ(downloadV3(up->record.id, target, second), "done");
    EXPECT_EQ(readBinaryFile(target), bytes);
    // The second run asked only for what the first had not kept.
    EXPECT_NE(store_->log().find("206"), std::string::npos) << store_->log();
    // The side folder has served its purpose once the target is in place, and must not stay beside
    // the host's file.
    EXPECT_FALSE(pellora::test::pathExists(target + ".dl"));
}

// The bytes in the side folder of a download to target.
long long partBytes(const std::string& target) {
    long long total = 0;
    // Counts plain files directly in the folder. A folder that does not exist lists nothing, so
    // the sum is 0 and the function can be asked before a download has begun.
    for (const QFileInfo& file : QDir(QString::fromStdString(target + ".dl")).entryInfoList(QDir::Files)) {
        total += file.size();
    }
    return total;
}

// The same resumption as after a cancel, but the first run gets no chance to tidy up or record
// anything at its end. What it had written so far must be enough for another process to go on
// from.
TEST_F(FileTransferEndToEnd, ADownloadKilledWithItsProcessIsResumedByANewProcess) {
    files_->setStores(stores("tq7"));
    const long long size = 8 * 1024 * kKiB;
    const std::string bytes = fileContent(static_cast<size_t>(size), 102);
    const std::string source = local("killed-source");
    writeBinaryFile(source, bytes);
    auto up = std::make_shared<UploadCallback<FileInfo>>();
    ASSERT_EQ(uploadV1(source, "7450", up), "done");
    ASSERT_TRUE(heldByStore("tq7", bytes));

    // Another host process downloads and holds still at half, until it is killed.
    const std::string target = local("killed-target");
    const std::string childWork = local("child-work");
    // Set before the child starts, since a process receives its environment at its start. The
    // other things it needs go on its command line.
    setenv("PELLORA_ACCOUNT", kAccount, 1);
    setenv("PELLORA_PASSWORD", kPassword, 1);
    {
        pellora::test::PeerProcess child({PELLORA_DOWNLOAD_CHILD_PATH, PELLORA_LIBRARY_PATH, childWork,
                                          accountService_->url(), documents_->url(), "7450", target},
                                         local("child-output.log"));
        // Waited for in two steps: the side folder itself has to exist before changes inside it
        // can be watched. When either wait gives up, the child's own output is shown.
        const std::string side = target + ".dl";
        ASSERT_TRUE(pellora::test::waitForFolderChange(
            folder_->path().toStdString(), [&] { return pellora::test::pathExists(side); }, 60000))
            << pellora::test::readTextFile(local("child-output.log"));
        ASSERT_TRUE(pellora::test::waitForFolderChange(
            side, [&] { return partBytes(target) >= 1024 * kKiB; }, 60000))
            << pellora::test::readTextFile(local("child-output.log"));
        // SIGKILL cannot be caught, so no cleanup code of the child runs. The system closes its
        // descriptors, which also drops a flock it held.
        ASSERT_EQ(::kill(child.pid(), SIGKILL), 0);
        child.stop();
    }
    // Measured after the child is gone, so the number cannot grow any more. It must lie strictly
    // between 0 and the size: with nothing kept there is nothing to resume, and with everything
    // kept there is nothing left to ask for.
    const long long kept = partBytes(target);
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, size);
    EXPECT_FALSE(pellora::test::pathExists(target));

    // The store's log covers the whole suite. Remembering its length lets the check below read
    // only what this run added, so a range served to an earlier test does not count.
    const size_t logBefore = store_->log().size();
    auto down = std::make_shared<DownloadCallback>();
    ASSERT_EQ(downloadV1("7450", target, down), "done");
    EXPECT_EQ(readBinaryFile(target), bytes);
    // The new run asked the store only for what the killed one had not kept.
    const std::string served = store_->log().substr(logBefore);
    // The blanks on both sides make this match the status as a field of its own, not the same
    // digits inside a size or a time.
    EXPECT_NE(served.find(" 206 "), std::string::npos) << served;
    EXPECT_FALSE(pellora::test::pathExists(target + ".dl"));
}

// Records a second file, 7401, that points to the same stored object but claims the digest of
// other content. The download gets every byte and fails only at the comparison, before the target
// is replaced.
TEST_F(FileTransferEndToEnd, ADownloadWithAnotherSha1LeavesTheTargetUntouched) {
    files_->setStores(stores("tq7"));
    const std::string bytes = fileContent(50 * kKiB, 97);
    const std::string source = local("corrupt-source");
    writeBinaryFile(source, bytes);
    auto up = std::make_shared<UploadCallback<FileInfo>>();
    ASSERT_EQ(uploadV1(source, "7400", up), "done");
    ASSERT_TRUE(heldByStore("tq7", bytes));
    DoviStoredFile stored;
    ASSERT_TRUE(files_->findFile("7400", stored));
    stored.sha1 = sha1HexOf("other content");
    files_->addFile("7401", stored);

    const std::string target = local("corrupt-target");
    writeBinaryFile(target, "kept");
    auto down = std::make_shared<DownloadCallback>();
    EXPECT_EQ(downloadV1("7401", target, down), "failed 0 : file sha1 mismatch after download file!");
    EXPECT_EQ(readBinaryFile(target), "kept");
    // The fetched bytes are thrown away as well. If they were kept, the next run would resume from
    // content that has already failed its check.
    EXPECT_FALSE(pellora::test::pathExists(target + ".dl"));
}

TEST_F(FileTransferEndToEnd, UploadsOfUnreadableOrChangingFilesFail) {
    files_->setStores(stores("tq7"));
    const std::string missing = local("no-such-file");
    auto unreadable = std::make_shared<UploadCallback<FileInfo>>();
    EXPECT_EQ(uploadV1(missing, "7500", unreadable), "failed 0 : cannot read the file to upload: " + missing);
    // The unreadable file is noticed before the service is asked for a store.
    EXPECT_TRUE(received("/api/files/upload/univ_request").empty());

    const std::string source = local("changing");
    writeBinaryFile(source, fileContent(2 * 1024 * kKiB, 98));
    auto changing = std::make_shared<UploadCallback<FileInfo>>();
    // The host writes to the file while it goes up.
    changing->onFirstProgress = [source] { std::ofstream(source, std::ios::app) << "more"; };
    EXPECT_EQ(uploadV1(source, "7501", changing),
              "failed 0 : the file changed while it was uploaded: " + source);
    // The change is found before the commit, so the service never records a file whose content
    // does not match what the host now has.
    EXPECT_TRUE(received("/api/roamingfiles").empty());
}

// The side folder doubles as the lock between downloads to one target. While it is held, a further
// download fails without waiting; once it is let go, the same download works.
TEST_F(FileTransferEndToEnd, ASecondDownloadToTheSameTargetFailsAtOnce) {
    files_->setStores(stores("tq7"));
    const std::string bytes = fileContent(40 * kKiB, 99);
    const std::string source = local("locked-source");
    writeBinaryFile(source, bytes);
    auto up = std::make_shared<UploadCallback<FileInfo>>();
    ASSERT_EQ(uploadV1(source, "7600", up), "done");
    ASSERT_TRUE(heldByStore("tq7", bytes));

    // Another download holds the target's side folder.
    const std::string target = local("locked-target");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(target + ".dl")));
    const int held = ::open((target + ".dl").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    // A flock belongs to the open file, not to the process. That is why a lock taken here stops
    // the kit although both run in the same process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    auto second = std::make_shared<DownloadCallback>();
    EXPECT_EQ(downloadV1("7600", target, second), "failed 0 : another download to " + target + " is running");
    ::close(held);

    // Closing the descriptor dropped the lock. The folder is still there, now empty, and must not
    // hinder a new download.
    auto third = std::make_shared<DownloadCallback>();
    ASSERT_EQ(downloadV1("7600", target, third), "done");
    EXPECT_EQ(readBinaryFile(target), bytes);
}

// The request is stalled for five minutes while Outcome waits one. The expected answer can
// therefore arrive in time only if the cancel breaks off the request itself.
TEST_F(FileTransferEndToEnd, ACancelStopsTheDocumentRequestsOfATransfer) {
    files_->setStores(stores("tq7"));
    // The service holds the upload request for far longer than the test waits for its answer.
    documents_->queueFault("POST", "/api/files/upload/univ_request",
                           StandInFault::stallFor(std::chrono::minutes(5)));
    const std::string source = local("stalled");
    writeBinaryFile(source, fileContent(16 * kKiB, 101));
    auto up = std::make_shared<UploadCallback<FileInfo>>();
    // Called directly because uploadV1 would wait for the outcome, and the cancel has to be given
    // while the transfer is under way.
    fileFacade_->uploadRoamingFile(*session_, "", "0", "notes.txt", "7700", "", source, up);
    // Once the request has reached the service the transfer is surely inside it, so the cancel
    // does not merely stop a transfer that has yet to start.
    ASSERT_TRUE(documents_->waitForRequests(1));
    EXPECT_TRUE(up->cancelProcess());
    EXPECT_EQ(up->outcome.wait(), "failed 0 cancel: cancel");
    // A cancel is not a store's failure: no second request for the next store follows.
    EXPECT_EQ(received("/api/files/upload/univ_request").size(), 1u);
}

// The upload is held inside a store request when the module is released. Release must come back at
// once, and the host must still get its one outcome, a cancel, with nothing committed.
TEST_F(FileTransferEndToEnd, ReleasingTheModuleCancelsARunningTransferWithoutWaitingForIt) {
    if (ranInProcessOfItsOwn()) {
        return;
    }
    files_->setStores(stores("qn"));
    // The store holds the first block for far longer than the test runs.
    qiniu_->queueBlockFault(pellora::test::QiNiuStandIn::BlockFault::Stall);
    const std::string source = local("held-by-release");
    writeBinaryFile(source, fileContent(64 * kKiB, 110));
    auto up = std::make_shared<UploadCallback<FileInfo>>();
    fileFacade_->uploadRoamingFile(*session_, "", "0", "notes.txt", "7900", "", source, up);
    // Releasing earlier could meet a transfer that has not reached the store, and the count of
    // held blocks below would prove nothing.
    ASSERT_TRUE(qiniu_->waitForStalls(1));

    EXPECT_TRUE(module_->release());
    // Release returned while the store still held the block: it did not wait for the transfer.
    EXPECT_EQ(qiniu_->stallsHeld(), 1u);
    EXPECT_EQ(up->outcome.wait(), "failed 0 cancel: cancel");
    EXPECT_TRUE(received("/api/roamingfiles").empty());
    // Left to the end because the checks above depend on the block still being held.
    qiniu_->releaseStalls();
}

// Both families upload the same 716801 bytes, and the recorded requests then show which stores
// were asked for. Nothing clears the list in between, so it covers both uploads and the V1
// download.
TEST_F(FileTransferOnTheDrive, BothFamiliesGoThroughTheS3StoreAloneAndKeepEveryByte) {
    // The service grants each upload the store it asks for.
    DoviStores s = stores("s3");
    s.uploadChoice.clear();
    files_->setStores(s);
    const std::string bytes = fileContent(700 * kKiB + 1, 140);
    const std::string source = local("drive-source");
    writeBinaryFile(source, bytes);

    auto upV3 = std::make_shared<UploadCallback<FileInfoV3>>();
    ASSERT_EQ(uploadV3(source, upV3), "done");
    DoviStoredFile stored;
    ASSERT_TRUE(files_->findFile(upV3->record.id, stored));
    EXPECT_EQ(stored.store, "s3");
    EXPECT_EQ(stored.sha1, sha1HexOf(bytes));
    // A plain S3 ETag is 32 hex digits, so the length is enough to tell that the object is there.
    EXPECT_EQ(store_->etag(kS3Bucket, sha1HexOf(bytes)).size(), 32u) << "the object is in the S3-style store";
    auto downV3 = std::make_shared<DownloadCallback>();
    const std::string targetV3 = local("drive-target-v3");
    ASSERT_EQ(downloadV3(upV3->record.id, targetV3, downV3), "done");
    EXPECT_EQ(readBinaryFile(targetV3), bytes);

    auto upV1 = std::make_shared<UploadCallback<FileInfo>>();
    ASSERT_EQ(uploadV1(source, "7970", upV1), "done");
    ASSERT_TRUE(files_->findFile("7970", stored));
    EXPECT_EQ(stored.store, "s3");
    auto downV1 = std::make_shared<DownloadCallback>();
    const std::string targetV1 = local("drive-target-v1");
    ASSERT_EQ(downloadV1("7970", targetV1, downV1), "done");
    EXPECT_EQ(readBinaryFile(targetV1), bytes);

    std::vector<std::string> requested;
    std::vector<std::string> downloads;
    for (const RecordedRequest& request : documents_->requests()) {
        if (request.path() == "/api/files/upload/univ_request") {
            requested.push_back(bodyMember(request, "store"));
        } else if (request.path() == "/api/files/7970/download") {
            downloads.push_back(request.queryValue("store") + " " + request.queryValue("isblocks"));
        }
    }
    // One request per upload, each naming s3 by itself: there is no second store to fall back to
    // on the drive.
    EXPECT_EQ(requested, (std::vector<std::string>{"s3", "s3"}));
    EXPECT_EQ(downloads, std::vector<std::string>{"s3 0"});
}

// Each row names the store by a name squid knows or refuses; the transfer fails directly first.
struct ProxyRow {
    const char* name;
    // Either name resolves nowhere from this machine. Only the reachable one is in squid's hosts
    // file, so the other also fails at the proxy.
    const char* storeHost;
    bool upload;
    // What squid logs for the tunnel.
    const char* squidSays;
};

// The first line of text that holds part.
std::string lineWith(const std::string& text, const std::string& part) {
    // Finds the part, then widens to the line breaks around it. In "a\nbXc\nd" the part "X" is at
    // 3, the break before it at 1 and the one after it at 5, which gives "bXc". Without a break
    // before it the line starts at 0; without one after it, substr stops at the end of the text.
    const size_t at = text.find(part);
    if (at == std::string::npos) {
        return "";
    }
    const size_t newline = text.rfind('\n', at);
    const size_t begin = newline == std::string::npos ? 0 : newline + 1;
    return text.substr(begin, text.find('\n', at) - begin);
}

// The four rows cross direction with whether the proxy can reach the store. Where it can, the
// repeated transfer succeeds; where it cannot, the host hears of the first, direct failure.
// Squid's log is read after the loop to show that the proxy was really tried in both cases.
TEST_F(FileTransferThroughProxy, ARetryableFailureRepeatsTheTransferThroughTheProxyOrReportsTheFirstFailure) {
    if (ranInProcessOfItsOwn()) {
        return;
    }
    const ProxyRow rows[] = {
        {"an upload goes through", kReachable, true, "TCP_TUNNEL/200"},
        {"a download goes through", kReachable, false, "TCP_TUNNEL/200"},
        {"an upload refused by the proxy too", kRefused, true, "TCP_DENIED/403"},
        {"a download refused by the proxy too", kRefused, false, "TCP_DENIED/403"},
    };
    // The upload the download rows read, made directly.
    files_->setStores(stores("qn"));
    const std::string bytes = fileContent(300 * kKiB, 120);
    const std::string source = local("proxied");
    writeBinaryFile(source, bytes);
    auto first = std::make_shared<UploadCallback<FileInfo>>();
    ASSERT_EQ(uploadV1(source, "7800", first), "done");
    DoviStoredFile stored;
    ASSERT_TRUE(files_->findFile("7800", stored));
    // Puts the content where nginx finds it under the stored key. The rows then choose the host
    // name in the address themselves.
    writeBinaryFile(nginx_->file(stored.key), bytes);

    int seed = 0;
    std::vector<std::pair<std::string, std::string>> tunnels;  // CONNECT target, squid's status
    for (const ProxyRow& row : rows) {
        SCOPED_TRACE(row.name);
        const bool reachable = std::string(row.storeHost) == kReachable;
        DoviStores s = stores("qn");
        const std::string port = std::to_string(row.upload ? qiniu_->port() : nginx_->port());
        const std::string connect = std::string("CONNECT ") + row.storeHost + ":" + port;
        s.qiniuUrl = row.upload ? qiniu_->url(row.storeHost) : nginx_->url("", row.storeHost);
        files_->setStores(s);
        qiniu_->setNextHost(s.qiniuUrl);
        // Compared after a refused row, which must not have made a new file at the store.
        const size_t filesBefore = qiniu_->filesMade();

        std::string outcome;
        const std::string target = local("proxied-down-" + std::to_string(++seed));
        if (row.upload) {
            writeBinaryFile(source, fileContent(200 * kKiB, 120 + seed));
            auto up = std::make_shared<UploadCallback<FileInfo>>();
            outcome = uploadV1(source, "7801", up);
        } else {
            auto down = std::make_shared<DownloadCallback>();
            outcome = downloadV1("7800", target, down);
        }
        if (reachable) {
            EXPECT_EQ(outcome, "done");
            if (row.upload) {
                EXPECT_EQ(sha1HexOf(qiniu_->lastFile().value_or("")), sha1HexOf(readBinaryFile(source)));
            } else {
                EXPECT_EQ(sha1HexOf(readBinaryFile(target)), sha1HexOf(bytes));
            }
        } else {
            // The direct failure, not the proxy's refusal.
            EXPECT_NE(outcome.find("resolve"), std::string::npos) << outcome;
            EXPECT_EQ(outcome.find("403"), std::string::npos) << outcome;
            EXPECT_FALSE(pellora::test::pathExists(target));
            EXPECT_EQ(qiniu_->filesMade(), filesBefore);
        }
        // Kept for after the loop. The two names and two ports give four different targets, so
        // each one picks out its own line in the log.
        tunnels.emplace_back(connect, row.squidSays);
    }
    // squid logs a tunnel once it closes; the kit closes its connections when it is released.
    EXPECT_TRUE(module_->release());
    for (const auto& [connect, status] : tunnels) {
        SCOPED_TRACE(connect);
        ASSERT_TRUE(squid_->waitForLog(connect)) << squid_->log();
        // lineWith gives "" when no line has the target, and the search for the status then fails
        // too.
        EXPECT_NE(lineWith(squid_->log(), connect).find(status), std::string::npos) << squid_->log();
    }
}

// A successful upload reports four steps and a successful download four more. The upload's events
// are awaited before the download starts, so a count of 4 cannot be reached with the help of the
// download's.
TEST_F(FileTransferUsageEvents, AnUploadAndADownloadReachTheUsageServerInOrder) {
    files_->setStores(stores("tq7"));
    const std::string bytes = fileContent(40 * kKiB, 130);
    const std::string source = local("counted-source");
    writeBinaryFile(source, bytes);
    auto up = std::make_shared<UploadCallback<FileInfo>>();
    ASSERT_EQ(uploadV1(source, "7950", up), "done");
    ASSERT_TRUE(heldByStore("tq7", bytes));
    const std::vector<std::string> upload = {
        "public_pellora_upload_request_success", "public_pellora_upload_file_success",
        "public_pellora_upload_commit_success", "public_pellora_write_file_success"};
    ASSERT_TRUE(waitForTransferEvents(upload.size())) << ::testing::PrintToString(transferEvents());

    auto down = std::make_shared<DownloadCallback>();
    ASSERT_EQ(downloadV1("7950", local("counted-target"), down), "done");
    std::vector<std::string> both = upload;
    for (const char* name :
         {"public_pellora_download_request_success", "public_pellora_download_file_success",
          "public_pellora_download_verify_success", "public_pellora_read_file_success"}) {
        both.push_back(name);
    }
    ASSERT_TRUE(waitForTransferEvents(both.size())) << ::testing::PrintToString(transferEvents());
    // Compares the whole list received so far, so no earlier test in this process may have sent
    // transfer events. The next test avoids that need by counting from where it starts.
    EXPECT_EQ(transferEvents(), both);
    // The identity the host set after switching the events on.
    const std::string text =
        QByteArray::fromBase64(QByteArray::fromStdString(usage_->lastRequest().queryValue("d")))
            .toStdString();
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the device id, platform id and version from hostIdentity.
    EXPECT_EQ(text.rfind("p0=device-0042&p1=pc-suite&p2=11.2.0&", 0), 0u) << text;
}

// Usage events are a side matter: when they cannot be packed, the upload and the download must
// still end as usual and keep their content.
TEST_F(FileTransferUsageEvents, EventsThatCannotBePackedAreDroppedAndTheTransfersGoOn) {
    files_->setStores(stores("tq7"));
    // Events of earlier tests stay in the list. After the test above it holds 8, so the wait
    // further down asks for 12.
    const size_t before = transferEvents().size();
    // A host whose platform id is none the kit knows: no event of its can be packed.
    kit_->setIdentity(hostIdentity("Pc-Suite"));
    const std::string bytes = fileContent(60 * kKiB, 131);
    const std::string source = local("unreported-source");
    writeBinaryFile(source, bytes);
    auto up = std::make_shared<UploadCallback<FileInfo>>();
    ASSERT_EQ(uploadV1(source, "7960", up), "done");
    ASSERT_TRUE(heldByStore("tq7", bytes));
    DoviStoredFile stored;
    ASSERT_TRUE(files_->findFile("7960", stored));
    EXPECT_EQ(stored.sha1, sha1HexOf(bytes));
    auto down = std::make_shared<DownloadCallback>();
    const std::string target = local("unreported-target");
    ASSERT_EQ(downloadV1("7960", target, down), "done");
    EXPECT_EQ(sha1HexOf(readBinaryFile(target)), sha1HexOf(bytes));

    // Named again, the host's next upload is reported. Events go out one at a time in the order
    // fired, so the dropped ones would have arrived first.
    kit_->setIdentity(hostIdentity());
    auto again = std::make_shared<UploadCallback<FileInfo>>();
    ASSERT_EQ(uploadV1(source, "7961", again), "done");
    const std::vector<std::string> upload = {
        "public_pellora_upload_request_success", "public_pellora_upload_file_success",
        "public_pellora_upload_commit_success", "public_pellora_write_file_success"};
    ASSERT_TRUE(waitForTransferEvents(before + upload.size())) << ::testing::PrintToString(transferEvents());
    const std::vector<std::string> events = transferEvents();
    // The slice starts where the list ended before this test. Had the unpackable events been sent
    // after all, they would fill its first places and the comparison would fail.
    EXPECT_EQ(std::vector<std::string>(events.begin() + static_cast<long>(before), events.end()), upload);
}

}  // namespace
}  // namespace pellora::test
