// What the document service or the content refuses, end to end through the loaded kit: the server
// results that stop the store fallback, the form of an RV commit, and downloads whose content is not
// the file the service names, through every store of both families.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "FileTransferEndToEnd.h"
#include "support/TransferFixtures.h"

namespace pellora::test {
namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// A server result of a refused upload request, and whether it ends each family's upload at once.
struct StopRow {
    const char* result;
    bool stopsV1;
    bool stopsV3;
};

// The requested stores are "bigtq7_tq7" then "qn": a result that stops the fallback ends the
// upload with the first request, any other moves on to "qn", which stores the file.
TEST_F(FileTransferEndToEnd, EachStopResultEndsTheUploadInAnyCaseAndNoOtherResultDoes) {
    const StopRow rows[] = {
        {"fileSizeLimit", true, true},  {"SpaceNotEnough", true, true},    {"folderNotExists", true, true},
        {"GroupNotExists", true, true}, {"NotGroupMember", true, true},    {"groupDeny", true, true},
        {"SpaceFull", false, true},     {"SpaceNotEnoughs", false, false}, {"QuotaGone", false, false},
    };
    unsigned seed = 400;
    for (const StopRow& row : rows) {
        for (const std::string& result :
             {std::string(row.result), lowerCase(row.result), upperCase(row.result)}) {
            for (const bool v3 : {false, true}) {
                SCOPED_TRACE(result + (v3 ? " V3" : " V1"));
                const bool stops = v3 ? row.stopsV3 : row.stopsV1;
                files_->setStores(stores("tq7"));
                documents_->clearRequests();
                documents_->queueFault(
                    "POST", "/api/files/upload/univ_request",
                    StandInFault::answerWith(403, "{\"result\":\"" + result + "\",\"msg\":\"refused\"}"));
                const std::string bytes = fileContent(2 * kKiB, ++seed);
                const std::string source = local("stopped");
                writeBinaryFile(source, bytes);
                std::string outcome;
                if (v3) {
                    auto up = std::make_shared<UploadCallback<FileInfoV3>>();
                    outcome = uploadV3(source, up);
                } else {
                    auto up = std::make_shared<UploadCallback<FileInfo>>();
                    outcome = uploadV1(source, "7400", up);
                }
                EXPECT_EQ(outcome, stops ? "failed 403 " + result + ": refused" : "done");
                EXPECT_EQ(received("/api/files/upload/univ_request").size(), stops ? 1u : 2u);
                EXPECT_EQ(qiniu_->lastFile().value_or("") == bytes, !stops);
                EXPECT_EQ(documents_->pendingFaults(), 0u);
            }
        }
    }
}

// The last commit of an RV upload to the roaming file id, as its JSON body.
QJsonObject rvCommit(const std::vector<RecordedRequest>& requests, const std::string& fileId) {
    QJsonObject body;
    for (const RecordedRequest& request : requests) {
        if (request.path() == "/api/roamingfiles/blocked/" + fileId) {
            body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        }
    }
    return body;
}

TEST_F(FileTransferEndToEnd, AnRvCommitNamesItsStoreIdAndFileMetaAlsoWhenEmpty) {
    const std::string bytes = fileContent(4 * 1024 * kKiB + 17, 420);
    const std::string source = local("rv-commit");
    writeBinaryFile(source, bytes);
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "the store holds the content" : "the blocks go up");
        DoviStores s = stores("rv");
        s.exist = held;
        files_->setStores(s);
        documents_->clearRequests();
        const size_t chunksBefore = rv_->chunks().size();
        const std::string fileId = held ? "7421" : "7420";

        auto up = std::make_shared<UploadCallback<FileInfo>>();
        ASSERT_EQ(uploadV1(source, fileId, up), "done");
        const QJsonObject commit = rvCommit(documents_->requests(), fileId);
        ASSERT_TRUE(commit.value("storid").isString()) << QJsonDocument(commit).toJson().toStdString();
        ASSERT_TRUE(commit.value("file_meta").isString()) << QJsonDocument(commit).toJson().toStdString();
        EXPECT_EQ(commit.value("store").toString().toStdString(), "rv");
        EXPECT_EQ(commit.value("sha1").toString().toStdString(), sha1HexOf(bytes));
        if (held) {
            // The service names the content by its store id; no block goes up and none is committed.
            EXPECT_EQ(commit.value("storid").toString().left(3).toStdString(), "rv-");
            EXPECT_EQ(commit.value("file_meta").toString().toStdString(), "");
            EXPECT_FALSE(commit.contains("commit_metas"));
            EXPECT_EQ(rv_->chunks().size(), chunksBefore);
        } else {
            EXPECT_EQ(commit.value("storid").toString().toStdString(), "");
            EXPECT_EQ(commit.value("file_meta").toString().left(3).toStdString(), "fm-");
            EXPECT_EQ(commit.value("commit_metas").toArray().size(), 2);
            EXPECT_EQ(rv_->chunks().size(), chunksBefore + 2);
        }
    }
}

// A file uploaded through a store, and the download of a file the service says has another SHA-1.
struct CorruptRow {
    const char* store;
    bool v3;
};

TEST_F(FileTransferEndToEnd, ADownloadWhoseContentHasAnotherSha1FailsInEachStoreAndFamily) {
    const CorruptRow rows[] = {{"tq7", false}, {"qn", false}, {"rv", false},
                               {"tq7", true},  {"qn", true},  {"s3", true}};
    unsigned seed = 430;
    for (const CorruptRow& row : rows) {
        const std::string name = std::string(row.store) + (row.v3 ? "-v3" : "-v1");
        SCOPED_TRACE(name);
        files_->setStores(stores(row.store));
        const std::string bytes = fileContent(4 * 1024 * kKiB + 21, ++seed);
        const std::string source = local("corrupt-source-" + name);
        writeBinaryFile(source, bytes);
        std::string id;
        ASSERT_NO_FATAL_FAILURE(
            uploadUntilHeld(row.store, row.v3, source, bytes, "74" + std::to_string(seed), id));
        DoviStoredFile stored;
        ASSERT_TRUE(files_->findFile(id, stored));
        ASSERT_EQ(stored.store, row.store);
        serveStoredForDownload(stored.key);
        // The service names the same content with the SHA-1 of something else.
        stored.sha1 = sha1HexOf("other content");
        const std::string otherId = id + "9";
        files_->addFile(otherId, stored);

        const std::string target = local("corrupt-target-" + name);
        writeBinaryFile(target, "kept");
        auto down = std::make_shared<DownloadCallback>();
        const std::string outcome =
            row.v3 ? downloadV3(otherId, target, down) : downloadV1(otherId, target, down);
        EXPECT_EQ(outcome, "failed 0 : file sha1 mismatch after download file!");
        EXPECT_EQ(readBinaryFile(target), "kept");
        EXPECT_FALSE(pathExists(target + ".dl"));
    }
}

}  // namespace
}  // namespace pellora::test
