// The file facade's operations the main paths leave out, each run through the loaded kit against
// the stand-ins and the stores with the bytes checked: history downloads of both families, the V3
// roaming upload, the V3 writer's own rows, a V1 download cancelled half-way, and the task log
// line each transfer opens with.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <string>
#include <vector>

#include "FileTransferEndToEnd.h"
#include "support/PeerProcess.h"
#include "support/TransferFixtures.h"

namespace pellora::test {
namespace {

// A file of the stores, as an upload left it, registered under a history id too.
struct HistoryRow {
    const char* store;
    // In bytes. Most rows sit a few bytes past a round number of KiB, so a transfer that works in
    // whole pieces still has a short end to carry. The roaming test compares this value with the
    // size the service recorded.
    long long size;
};

// The service gets its history version by a copy of the record: a V1 upload leaves a stored file,
// and the same record is registered again under the history id. Both ids then lead to one object,
// so the bytes uploaded are the bytes the history download has to bring back.
TEST_F(FileTransferEndToEnd, AV1HistoryVersionIsDownloadedWholeFromEachStore) {
    const HistoryRow rows[] = {
        {"tq7", 120 * kKiB + 1}, {"qn", 4 * 1024 * kKiB + 9}, {"rv", 4 * 1024 * kKiB + 2}};
    // Raised before use, so the first row works with 201: content from seed 201, file id "7201",
    // history id "61201". Each row thus has ids and content of its own, and an object left by an
    // earlier row can't pass for this one's.
    unsigned seed = 200;
    for (const HistoryRow& row : rows) {
        SCOPED_TRACE(row.store);
        files_->setStores(stores(row.store));
        const std::string bytes = fileContent(static_cast<size_t>(row.size), ++seed);
        const std::string source = local(std::string("history-up-") + row.store);
        writeBinaryFile(source, bytes);
        auto up = std::make_shared<UploadCallback<FileInfo>>();
        ASSERT_EQ(uploadV1(source, "7" + std::to_string(seed), up), "done");
        DoviStoredFile stored;
        ASSERT_TRUE(files_->findFile("7" + std::to_string(seed), stored));
        EXPECT_EQ(stored.store, row.store);
        // Checked before the download, so that a later mismatch points at the reading side and not
        // at an upload that never arrived.
        ASSERT_TRUE(heldByStore(row.store, bytes));
        serveStoredForDownload(stored.key);
        const std::string historyId = "61" + std::to_string(seed);
        files_->addFile(historyId, stored);
        // Drops the upload's requests; the count of exactly one further down is about the history
        // download alone.
        documents_->clearRequests();

        auto down = std::make_shared<DownloadCallback>();
        const std::string target = local(std::string("history-down-") + row.store);
        fileFacade_->downloadHistoryFile(*session_, historyId, target, down);
        // The facade reports through the callback, so the target and the recorded requests are
        // looked at after this wait.
        ASSERT_EQ(down->outcome.wait(), "done");
        EXPECT_EQ(sha1HexOf(readBinaryFile(target)), sha1HexOf(bytes));
        EXPECT_TRUE(down->outcome.rising());
        // The partial file beside the target must be gone after success. The cancel test below
        // shows the opposite case, where it stays for the next run.
        EXPECT_FALSE(pathExists(target + ".dl"));
        // A history read always asks for blocks, of any store the reader can read.
        const std::vector<RecordedRequest> requests = documents_->requests();
        // Fatal, because requests[0] is read next and an empty list would be read out of bounds.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method + " " + requests[0].path(),
                  "GET /api/history/" + historyId + "/download");
        EXPECT_EQ(requests[0].queryValue("store"), "bigtq7_tq7_qn_rv");
        EXPECT_EQ(requests[0].queryValue("isblocks"), "1");
    }
}

// Differs from the V1 test in its ids: the file id comes back in the upload's record, and the
// download needs it together with the history id, as the request path shows. The rows have "s3"
// where V1 has "rv", a store the V3 writer refuses (see
// TheV3WriterRefusesTheRvStoreAndFallsBackFromIt).
TEST_F(FileTransferEndToEnd, AV3HistoryVersionIsDownloadedWholeFromEachStore) {
    const HistoryRow rows[] = {{"tq7", 90 * kKiB + 5}, {"s3", 150 * kKiB + 3}, {"qn", 4 * 1024 * kKiB + 7}};
    unsigned seed = 220;
    for (const HistoryRow& row : rows) {
        SCOPED_TRACE(row.store);
        files_->setStores(stores(row.store));
        const std::string bytes = fileContent(static_cast<size_t>(row.size), ++seed);
        const std::string source = local(std::string("history-v3-up-") + row.store);
        writeBinaryFile(source, bytes);
        auto up = std::make_shared<UploadCallback<FileInfoV3>>();
        ASSERT_EQ(uploadV3(source, up), "done");
        DoviStoredFile stored;
        ASSERT_TRUE(files_->findFile(up->record.id, stored));
        EXPECT_EQ(stored.store, row.store);
        ASSERT_TRUE(heldByStore(row.store, bytes));
        serveStoredForDownload(stored.key);
        const std::string historyId = "62" + std::to_string(seed);
        files_->addFile(historyId, stored);
        documents_->clearRequests();

        auto down = std::make_shared<DownloadCallback>();
        const std::string target = local(std::string("history-v3-down-") + row.store);
        fileFacade_->downloadHistoryFileV3(*session_, up->record.id, historyId, target, kGroup, down);
        ASSERT_EQ(down->outcome.wait(), "done");
        EXPECT_EQ(readBinaryFile(target), bytes);
        EXPECT_FALSE(pathExists(target + ".dl"));
        const std::vector<RecordedRequest> requests = documents_->requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method + " " + requests[0].path(),
                  "GET /api/v3/files/" + up->record.id + "/histories/" + historyId + "/download");
        // The whole query is compared, so an added parameter or a changed order fails too. Unlike
        // the V1 history read, this one asks for no blocks and sends no list of stores.
        EXPECT_EQ(requests[0].query(), "groupid=5&isblocks=false");
    }
}

// Follows one roaming upload from the host's arguments through the service's record and the
// commit's body to a download of the same bytes. A value lost on the way shows at the step that
// dropped it.
TEST_F(FileTransferEndToEnd, AV3RoamingUploadCommitsTheRoamingFileThroughEachStore) {
    const HistoryRow rows[] = {{"tq7", 70 * kKiB},
                               {"bigtq7", 5 * 1024 * kKiB + 11},
                               {"s3", 60 * kKiB + 1},
                               {"qn", 4 * 1024 * kKiB + 5}};
    unsigned seed = 240;
    for (const HistoryRow& row : rows) {
        SCOPED_TRACE(row.store);
        files_->setStores(stores(row.store));
        documents_->clearRequests();
        const std::string bytes = fileContent(static_cast<size_t>(row.size), ++seed);
        const std::string source = local(std::string("roaming-v3-") + row.store);
        writeBinaryFile(source, bytes);
        const std::string roamingId = "93" + std::to_string(seed);

        auto up = std::make_shared<UploadCallback<FileInfoV3>>();
        // The name passed here differs from the local file's, so the fname check below proves that
        // the record carries the argument and not the source path.
        fileFacade_->uploadRoamingFileV3(*session_, kGroup, "0", "notes.docx", "guid-7", roamingId, source,
                                         up, {31, 32}, {"draft"});
        ASSERT_EQ(up->outcome.wait(), "done");
        EXPECT_EQ(up->record.fname, "notes.docx");
        DoviStoredFile stored;
        ASSERT_TRUE(files_->findFile(up->record.id, stored));
        EXPECT_EQ(stored.store, row.store);
        EXPECT_EQ(stored.sha1, sha1HexOf(bytes));
        EXPECT_EQ(stored.size, row.size);

        // The commit names the roaming file and its labels, and no parent path.
        std::vector<RecordedRequest> commits;
        // The upload makes other requests as well; method and path together pick out the commit.
        for (const RecordedRequest& request : documents_->requests()) {
            if (request.method == "POST" && request.path() == "/api/v3/groups/5/files") {
                commits.push_back(request);
            }
        }
        ASSERT_EQ(commits.size(), 1u);
        // A body that is no JSON object parses to an empty one, so the member checks below fail
        // instead of crashing. The parent_path check alone would pass on it, which is why it needs
        // the others beside it.
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(commits[0].body)).object();
        EXPECT_EQ(body.value("fileid").toString().toStdString(), roamingId);
        EXPECT_EQ(body.value("secure_guid").toString().toStdString(), "guid-7");
        EXPECT_EQ(body.value("store").toString().toStdString(), row.store);
        // Array comparison covers number, order and type: the ids must arrive as the numbers 31
        // and 32, not as strings.
        EXPECT_EQ(body.value("label_ids"), QJsonValue(QJsonArray{31, 32}));
        EXPECT_EQ(body.value("label_names"), QJsonValue(QJsonArray{"draft"}));
        EXPECT_FALSE(body.contains("parent_path"));

        ASSERT_TRUE(heldByStore(row.store, bytes));
        serveStoredForDownload(stored.key);
        // The bigtq7 row is downloaded as a tq7 file: the record is written back under the same id
        // with just its store changed, key and SHA-1 kept. This has to follow the checks on
        // stored.store and heldByStore, which are about the store the upload used.
        if (stored.store == "bigtq7") {
            stored.store = "tq7";
            files_->addFile(up->record.id, stored);
        }
        auto down = std::make_shared<DownloadCallback>();
        const std::string target = local(std::string("roaming-v3-down-") + row.store);
        ASSERT_EQ(downloadV3(up->record.id, target, down), "done");
        EXPECT_EQ(readBinaryFile(target), bytes);
    }
}

// The stores the service names for the requested "bigtq7_tq7" and "qn".
struct V3StoreRow {
    const char* name;
    std::string first;
    std::string second;
    std::string outcome;
    const char* committedStore;  // null: nothing committed
};

// Both rows lead to two store requests, since "rv" as the first answer makes the writer ask again.
// The second answer decides: "rv" again ends the upload with an error, "qn" takes the bytes and is
// committed.
TEST_F(FileTransferEndToEnd, TheV3WriterRefusesTheRvStoreAndFallsBackFromIt) {
    const V3StoreRow rows[] = {
        {"rv for both requests", "rv", "rv", "failed 0 : unknown storage type!", nullptr},
        {"rv for the first request only", "rv", "qn", "done", "qn"},
    };
    unsigned seed = 260;
    for (const V3StoreRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The first answer comes with the defaults of stores(); the answer for "qn" is then
        // replaced, so the two requests can differ.
        DoviStores s = stores(row.first);
        s.uploadChoice["qn"] = row.second;
        files_->setStores(s);
        documents_->clearRequests();
        // A baseline, so that the later comparison speaks of this upload alone.
        const size_t chunksBefore = rv_->chunks().size();
        const std::string bytes = fileContent(40 * kKiB, ++seed);
        const std::string source = local("v3-rv");
        writeBinaryFile(source, bytes);

        auto up = std::make_shared<UploadCallback<FileInfoV3>>();
        EXPECT_EQ(uploadV3(source, up), row.outcome);
        EXPECT_EQ(received("/api/files/upload/univ_request").size(), 2u);
        // Nothing went to the RV store, not even the block plan.
        EXPECT_TRUE(received("/api/files/upload/request").empty());
        EXPECT_EQ(rv_->chunks().size(), chunksBefore);
        const std::vector<std::string> commits = received("/api/v3/groups/5/files");
        if (row.committedStore == nullptr) {
            EXPECT_TRUE(commits.empty());
        } else {
            ASSERT_EQ(commits.size(), 1u);
            DoviStoredFile stored;
            ASSERT_TRUE(files_->findFile(up->record.id, stored));
            EXPECT_EQ(stored.store, row.committedStore);
            // A missing file counts as empty and so differs from the 40 KiB expected, which gives
            // a plain test failure.
            EXPECT_EQ(qiniu_->lastFile().value_or(""), bytes);
        }
    }
}

// The commit of an upload whose content the service holds already, in the V3 family.
TEST_F(FileTransferEndToEnd, AV3UploadOfContentTheServiceHoldsIsOnlyCommitted) {
    for (const char* store : {"tq7", "bigtq7"}) {
        SCOPED_TRACE(store);
        DoviStores s = stores(store);
        s.exist = true;
        files_->setStores(s);
        documents_->clearRequests();
        // Both stores use the same bytes. If the first turn did upload them, the object would
        // still be found by the second turn's check as well.
        const std::string bytes = fileContent(30 * kKiB, 270);
        const std::string source = local(std::string("held-v3-") + store);
        writeBinaryFile(source, bytes);

        auto up = std::make_shared<UploadCallback<FileInfoV3>>();
        ASSERT_EQ(uploadV3(source, up), "done");
        EXPECT_FALSE(pathExists(store_->objectFile(kTq7Bucket, sha1HexOf(bytes))));
        EXPECT_TRUE(received("/api/files/upload/tq7_block").empty());
        // No progress is reported, as no content moves.
        EXPECT_EQ(up->outcome.reports(), 0);
        std::vector<RecordedRequest> commits;
        for (const RecordedRequest& request : documents_->requests()) {
            if (request.path() == "/api/v3/groups/5/files") {
                commits.push_back(request);
            }
        }
        ASSERT_EQ(commits.size(), 1u);
        // The commit still names store and SHA-1, which is how the service can tie the new file to
        // content that was not sent.
        EXPECT_EQ(bodyMember(commits[0], "store"), store);
        EXPECT_EQ(bodyMember(commits[0], "sha1"), sha1HexOf(bytes));
    }
}

// "qn" holds no content for the service: the bytes go up whatever the answer's exist flag says.
TEST_F(FileTransferEndToEnd, AQiNiuUploadSendsTheBytesAlthoughTheServiceSaysItHoldsThem) {
    DoviStores s = stores("qn");
    s.exist = true;
    for (const bool v3 : {false, true}) {
        SCOPED_TRACE(v3 ? "V3" : "V1");
        files_->setStores(s);
        const size_t filesBefore = qiniu_->filesMade();
        // The two families get different content, so the file left by the V1 turn can't satisfy
        // the lastFile check of the V3 turn.
        const std::string bytes = fileContent(4 * 1024 * kKiB + 3, v3 ? 281 : 280);
        const std::string source = local("qn-held");
        writeBinaryFile(source, bytes);
        std::string id;
        // A fatal assertion inside a helper leaves just the helper; this wrapper ends the test
        // too, before an unset id is used.
        ASSERT_NO_FATAL_FAILURE(uploadEither(v3, source, "7290", id));
        EXPECT_EQ(qiniu_->filesMade(), filesBefore + 1);
        EXPECT_EQ(qiniu_->lastFile().value_or(""), bytes);
        DoviStoredFile stored;
        ASSERT_TRUE(files_->findFile(id, stored));
        EXPECT_EQ(stored.store, "qn");
        EXPECT_EQ(stored.sha1, sha1HexOf(bytes));
    }
}

// The first run is cancelled at half the size and must leave two things: the target as it was, and
// the partial file. The second run has the same target and a callback that does not cancel, and
// finishes from there.
TEST_F(FileTransferEndToEnd, ACancelledV1DownloadLeavesTheTargetAndANewRunResumes) {
    files_->setStores(stores("tq7"));
    const long long size = 8 * 1024 * kKiB;
    const std::string bytes = fileContent(static_cast<size_t>(size), 290);
    const std::string source = local("v1-resume-source");
    writeBinaryFile(source, bytes);
    auto up = std::make_shared<UploadCallback<FileInfo>>();
    ASSERT_EQ(uploadV1(source, "7295", up), "done");
    ASSERT_TRUE(heldByStore("tq7", bytes));

    const std::string target = local("v1-resume-target");
    // Content that is easy to tell from the download: if partial bytes went straight into the
    // target, this text would be gone after the cancel.
    writeBinaryFile(target, "the older copy");
    auto first = std::make_shared<DownloadCallback>();
    first->cancelAt = static_cast<double>(size) / 2;
    EXPECT_EQ(downloadV1("7295", target, first), "failed 0 cancel: cancel");
    EXPECT_EQ(readBinaryFile(target), "the older copy");
    EXPECT_TRUE(pathExists(target + ".dl"));

    // The store's log keeps growing, so its length now marks where the second run's entries begin.
    const size_t logBefore = store_->log().size();
    auto second = std::make_shared<DownloadCallback>();
    ASSERT_EQ(downloadV1("7295", target, second), "done");
    EXPECT_EQ(readBinaryFile(target), bytes);
    // The second run asked only for what the first had kept no copy of.
    const std::string served = store_->log().substr(logBefore);
    // 206 is HTTP's status for partial content, so a range was served in the second run. The
    // spaces keep the digits from matching inside a longer number.
    EXPECT_NE(served.find(" 206 "), std::string::npos) << served;
    EXPECT_FALSE(pathExists(target + ".dl"));
}

// Whether text holds line as a whole line (the log ends its lines with CR LF).
bool hasLine(const std::string& text, const std::string& line) {
    // The search goes on one character after a rejected hit. For "ab" in "xab\r\nab\r\n", the hit
    // at 1 follows an 'x' and is passed over; the hit at 5 follows a line feed and ends before a
    // CR, so the result is true.
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        const bool starts = at == 0 || text[at - 1] == '\n';
        const size_t end = at + line.size();
        // The test for the end of the text comes first, which also accepts a last line without its
        // line break.
        if (starts && (end == text.size() || text[end] == '\r' || text[end] == '\n')) {
            return true;
        }
    }
    return false;
}

// Runs five transfers and then looks for five lines in one day log. Their order is not checked,
// just that each stands there as a whole line.
TEST_F(FileTransferEndToEnd, EachTransferOpensItsTaskLogWithItsNameAndPathAndAnUploadWithItsSize) {
    files_->setStores(stores("tq7"));
    const std::string bytes = fileContent(12345, 300);
    const std::string source = local("logged-source");
    writeBinaryFile(source, bytes);
    // Never written. Its upload must fail, yet its opening line is still expected, with size 0.
    const std::string missing = local("logged-missing");

    auto v1 = std::make_shared<UploadCallback<FileInfo>>();
    ASSERT_EQ(uploadV1(source, "7310", v1), "done");
    auto none = std::make_shared<UploadCallback<FileInfo>>();
    EXPECT_NE(uploadV1(missing, "7311", none), "done");
    auto cloud = std::make_shared<UploadCallback<FileInfoV3>>();
    ASSERT_EQ(uploadV3(source, cloud), "done");
    auto roaming = std::make_shared<UploadCallback<FileInfoV3>>();
    fileFacade_->uploadRoamingFileV3(*session_, kGroup, "0", "notes.docx", "", "7312", source, roaming, {},
                                     {});
    ASSERT_EQ(roaming->outcome.wait(), "done");
    ASSERT_TRUE(heldByStore("tq7", bytes));
    const std::string target = local("logged-target");
    auto down = std::make_shared<DownloadCallback>();
    ASSERT_EQ(downloadV1("7310", target, down), "done");

    const std::vector<std::string> lines = {
        "upload_roaming_file[" + source + "], size: 12345bytes",
        "upload_roaming_file[" + missing + "], size: 0bytes",
        "upload_cloud_file_v3[" + source + "], size: 12345bytes",
        "upload_roaming_file_v3[" + source + "], size: 12345bytes",
        "download_cloud_file[" + target + "]",
    };
    // Reads the log afresh on every call, so lines written since the last look are seen.
    const auto logged = [&] {
        const std::string log = dayLog();
        for (const std::string& line : lines) {
            if (!hasLine(log, line)) {
                return false;
            }
        }
        return true;
    };
    // Waits for the lines instead of reading the log once, so the test does not depend on their
    // being in the file the moment the last transfer reports.
    EXPECT_TRUE(waitForFolderChange(workFolder() + "/pelloralog", logged, 60000)) << dayLog();
}

}  // namespace
}  // namespace pellora::test
