// The resumable downloads of the TQ7 and QiNiu back-ends, and the S3 download, against nginx
// (HTTP/2 and HTTP/1.1, real 206, 200 and 416 answers), with byte faults from a relay.
#include <QDir>

#include <string>

#include "core/transport/NimbException.h"
#include "support/ByteFaultRelay.h"
#include "support/NginxServer.h"
#include "support/StandInService.h"
#include "transfer/S3Api.h"
#include "transfer/peer/RangedBackends.h"
#include "transfer/peer/TransferPeer.h"

namespace pellora {
namespace {

using test::ByteFaultRelay;
using test::fileContent;
using test::kMiB;
using test::NginxServer;
using test::pathExists;
using test::readBinaryFile;
using test::sha1HexOf;
using test::writeBinaryFile;

using Backend = test::DownloadBackend;

// With max_ranges 0 nginx disregards a Range header and answers 200 with the whole body. SetUp
// hands this to the server, so a file served under norange/ acts as a store that cannot resume.
const char* const kLocations = R"(
    location /norange/ { max_ranges 0; }
)";

// Each TEST_P body runs once for each entry of kRangedBackends. googletest builds a new fixture
// for each run, so the server and its access log start afresh and the log checks see that run's
// requests alone.
class RangedDownloadTest : public test::TransferPeerTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        deploy();
        NginxServer::Options options;
        options.serverDirectives = kLocations;
        // The plain port is for the changed-byte test. A byte flipped inside TLS would break the
        // connection itself and never get as far as the sha1 check.
        options.plainHttp = true;
        server_ = std::make_unique<NginxServer>(options);
        // The folder behind the /norange/ location, there before serve("norange/doc", ...) writes
        // into it.
        QDir().mkpath(QString::fromStdString(server_->file("norange")));
    }

    // A file nginx serves; its content.
    std::string serve(const std::string& name, size_t size, unsigned seed = 5) {
        const std::string bytes = fileContent(size, seed);
        writeBinaryFile(server_->file(name), bytes);
        return bytes;
    }
    void download(const std::string& url, const std::string& target, const std::string& sha1,
                  IProcessCallback* progress = nullptr) {
        GetParam().download(url, target, sha1, progress);
    }
    // Where a back-end keeps an unfinished download: for target "/t/doc" and sha1 "ab12" it is
    // "/t/doc.dl/ab12.sha1". The tests both plant and read part files here, so this must match the
    // kit's own naming, or a planted file would go unnoticed and the download would start from
    // byte 0.
    static std::string partFile(const std::string& target, const std::string& sha1) {
        return target + ".dl/" + sha1 + ".sha1";
    }
    // Checks the message alone; what became of the target and the part file is for the caller to
    // check. An exception of another type is not caught here and fails the test by itself.
    void expectFailure(const std::string& url, const std::string& target, const std::string& sha1,
                       const std::string& message) {
        try {
            download(url, target, sha1);
            ADD_FAILURE() << "the download succeeded";
        } catch (const NimbException& error) {
            EXPECT_EQ(error.getMessage(), message);
        }
    }

    std::unique_ptr<NginxServer> server_;
};

TEST_P(RangedDownloadTest, FilesOfEverySizeArriveWholeOverBothProtocols) {
    for (const bool http2 : {true, false}) {
        // The protocol is set when a server is built, so each one gets its own server and the
        // fixture's is left idle here.
        NginxServer::Options options;
        options.http2 = http2;
        NginxServer server(options);
        const char* protocol = http2 ? "HTTP/2.0" : "HTTP/1.1";
        // Empty, one QiNiu block, one TQ7 part, one byte over each, and a long file.
        for (const long long size : {0LL, 1LL, 4 * kMiB, 4 * kMiB + 1, 5 * kMiB, 5 * kMiB + 1, 20 * kMiB}) {
            SCOPED_TRACE(std::string(protocol) + " " + std::to_string(size));
            const std::string name = "f" + std::to_string(size);
            const std::string bytes = fileContent(static_cast<size_t>(size), 3);
            writeBinaryFile(server.file(name), bytes);
            const std::string target = local(name);
            test::RecordingProgress progress;

            download(server.url("/" + name), target, sha1HexOf(bytes), &progress);

            // Digests are compared so that a mismatch prints 40 characters and not up to 20 MiB of
            // content.
            EXPECT_EQ(sha1HexOf(readBinaryFile(target)), sha1HexOf(bytes));
            EXPECT_FALSE(pathExists(target + ".dl"));
            EXPECT_TRUE(progress.neverFalls());
            // nginx answers a range of an empty file with the whole (empty) file.
            const std::string line =
                "\"GET /" + name + " " + protocol + "\" " + (size > 0 ? "206 " : "200 0 ");
            // nginx sends 206 only when a range was asked for, so this also shows that a fresh
            // download, with no part file yet, already carries a Range header. A size of 1 looks
            // for "GET /f1 HTTP/2.0" with 206, a size of 0 for "GET /f0 HTTP/2.0" with 200 and no
            // body bytes.
            EXPECT_TRUE(server.accessLogShows(line)) << server.accessLog();
        }
    }
}

TEST_P(RangedDownloadTest, AnInterruptedDownloadKeepsItsGoodPrefixAndAsksForTheRest) {
    const std::string bytes = serve("big", static_cast<size_t>(20 * kMiB));
    const std::string sha1 = sha1HexOf(bytes);
    const std::string target = local("big");
    writeBinaryFile(target, "the user's older copy");
    ByteFaultRelay relay("127.0.0.1", server_->port());
    relay.queueFault(ByteFaultRelay::Fault::resetAfterBytes(ByteFaultRelay::Direction::ToClient, 8 * kMiB));
    const std::string url = "https://127.0.0.1:" + std::to_string(relay.port()) + "/big";

    EXPECT_THROW(download(url, target, sha1), NimbException);
    // The bytes received so far went to the part file; the target is replaced only once a download
    // is complete.
    EXPECT_EQ(readBinaryFile(target), "the user's older copy");
    const std::string prefix = readBinaryFile(partFile(target, sha1));
    // How much is on disk when the reset comes is not fixed, hence bounds and not a size. They are
    // ASSERTs because the rest needs a real part: an empty one would make the second download a
    // fresh one, a full one would leave nothing to ask for.
    ASSERT_GT(prefix.size(), 0u);
    ASSERT_LT(prefix.size(), bytes.size());
    EXPECT_EQ(prefix, bytes.substr(0, prefix.size()));

    // The relay had one fault queued and the first download used it up, so the same address now
    // works. Had 7 MiB been kept, the log would show 206 with the other 13 MiB, 13631488 bytes.
    download(url, target, sha1);
    EXPECT_EQ(sha1HexOf(readBinaryFile(target)), sha1);
    EXPECT_FALSE(pathExists(target + ".dl"));
    // The second request asked for exactly the bytes after the prefix.
    EXPECT_TRUE(
        server_->accessLogShows("\"GET /big HTTP/2.0\" 206 " + std::to_string(bytes.size() - prefix.size())))
        << server_->accessLog();
}

TEST_P(RangedDownloadTest, AStoreThatIgnoresRangesRestartsThePartFile) {
    const std::string bytes = serve("norange/doc", static_cast<size_t>(kMiB + 3));
    const std::string sha1 = sha1HexOf(bytes);
    const std::string target = local("doc");
    QDir().mkpath(QString::fromStdString(target + ".dl"));
    // This gives the download an offset to resume from, but the answer is a 200 with all 1048579
    // bytes. Appended to the planted text they would fail the sha1 check, so the part file has to
    // be emptied first.
    writeBinaryFile(partFile(target, sha1), "100 bytes of something else, which a restart must not keep");

    download(server_->url("/norange/doc"), target, sha1);
    EXPECT_EQ(readBinaryFile(target), bytes);
    EXPECT_TRUE(server_->accessLogShows("\"GET /norange/doc HTTP/2.0\" 200 " + std::to_string(bytes.size())))
        << server_->accessLog();
}

TEST_P(RangedDownloadTest, APartFileThatHoldsTheWholeObjectGoesOnToTheCheck) {
    const std::string bytes = serve("doc", 5000);
    const std::string sha1 = sha1HexOf(bytes);
    const std::string target = local("doc");
    QDir().mkpath(QString::fromStdString(target + ".dl"));
    // The resume starts at offset 5000 while the last byte is 4999, so nginx answers 416. That
    // must count as nothing left to fetch, not as a failure.
    writeBinaryFile(partFile(target, sha1), bytes);

    download(server_->url("/doc"), target, sha1);
    EXPECT_EQ(readBinaryFile(target), bytes);
    EXPECT_FALSE(pathExists(target + ".dl"));
    EXPECT_TRUE(server_->accessLogShows("\"GET /doc HTTP/2.0\" 416")) << server_->accessLog();

    // A part file longer than the object can never be finished: it goes, and the next try is clean.
    writeBinaryFile(target, "older");
    QDir().mkpath(QString::fromStdString(target + ".dl"));
    writeBinaryFile(partFile(target, sha1), bytes + "tail");
    // The part is now 5004 bytes for an object of 5000. The expected message is the back-end's own
    // failure and not the sha1 mismatch, so the length is judged before any digest. Were the part
    // kept, each later try would ask past the end again.
    expectFailure(server_->url("/doc"), target, sha1, GetParam().failure);
    EXPECT_FALSE(pathExists(partFile(target, sha1)));
    EXPECT_EQ(readBinaryFile(target), "older");
    download(server_->url("/doc"), target, sha1);
    EXPECT_EQ(readBinaryFile(target), bytes);
}

TEST_P(RangedDownloadTest, ARangeThatStartsElsewhereIsRefused) {
    // Declared before the store because the route's handler holds a reference to it: locals are
    // destroyed in reverse order, so the store goes first.
    const std::string bytes = fileContent(20, 9);
    test::StandInService store;
    store.route(
        "GET", "/doc",
        [&bytes](const test::RecordedRequest&) {
            // The whole object as if from byte 0, whatever was asked.
            test::StandInAnswer answer = test::StandInAnswer::text(206, bytes, "application/octet-stream");
            answer.headers.emplace_back("Content-Range", "bytes 0-19/20");
            return answer;
        },
        test::StandInService::Auth::Unsigned);
    const std::string sha1 = sha1HexOf(bytes);
    const std::string target = local("doc");
    QDir().mkpath(QString::fromStdString(target + ".dl"));
    // Ten bytes of twenty, so the request asks for "bytes=10-" and the answer claims to start at
    // 0. Appending that answer would give 30 bytes with the first ten doubled; the checks below
    // want the part left at ten.
    writeBinaryFile(partFile(target, sha1), bytes.substr(0, 10));

    expectFailure(store.url() + "/doc", target, sha1, GetParam().failure);
    EXPECT_EQ(store.lastRequest().header("Range"), "bytes=10-");
    EXPECT_EQ(readBinaryFile(partFile(target, sha1)), bytes.substr(0, 10));
    EXPECT_FALSE(pathExists(target));
}

TEST_P(RangedDownloadTest, AnErrorPageNeverReachesAFile) {
    const std::string bytes = fileContent(3000, 4);
    const std::string sha1 = sha1HexOf(bytes);
    const std::string target = local("doc");
    writeBinaryFile(target, "older");
    QDir().mkpath(QString::fromStdString(target + ".dl"));
    writeBinaryFile(partFile(target, sha1), bytes.substr(0, 1000));

    // Written out instead of calling expectFailure because the HTTP status in getCode() is checked
    // too. The part file outlives a 404, as the failure says nothing against the bytes already
    // held.
    try {
        download(server_->url("/missing"), target, sha1);
        FAIL() << "a 404 passed";
    } catch (const NimbException& error) {
        EXPECT_EQ(error.getMessage(), GetParam().failure);
        EXPECT_EQ(error.getCode(), 404);
    }
    EXPECT_EQ(readBinaryFile(partFile(target, sha1)), bytes.substr(0, 1000));
    EXPECT_EQ(readBinaryFile(target), "older");
}

TEST_P(RangedDownloadTest, AChangedByteFailsTheCheckAndLeavesTheTargetAlone) {
    const std::string bytes = serve("doc", static_cast<size_t>(2 * kMiB));
    const std::string sha1 = sha1HexOf(bytes);
    const std::string target = local("doc");
    writeBinaryFile(target, "older");
    ByteFaultRelay relay("127.0.0.1", server_->plainPort());
    // The flipped byte lies inside the 2 MiB body and changes no length, so the transfer itself
    // ends normally and only the digest can tell.
    relay.queueFault(ByteFaultRelay::Fault::flippedBodyByte(kMiB + 5));
    const std::string url = "http://127.0.0.1:" + std::to_string(relay.port()) + "/doc";

    expectFailure(url, target, sha1, "file sha1 mismatch after download file!");
    EXPECT_EQ(readBinaryFile(target), "older");
    // Bytes of unknown damage are not kept to resume from.
    EXPECT_FALSE(pathExists(target + ".dl"));
    // This works because the damaged part is gone. It was of full length, so a resume from it
    // would get a 416 and fail the same check again.
    download(url, target, sha1);
    EXPECT_EQ(readBinaryFile(target), bytes);
}

TEST_P(RangedDownloadTest, ACancelStopsWithinAProgressStepAndKeepsThePrefix) {
    const std::string bytes = serve("big", static_cast<size_t>(20 * kMiB));
    const std::string sha1 = sha1HexOf(bytes);
    const std::string target = local("big");
    test::RecordingProgress progress(10.0 * kMiB);

    // A cancelled download returns without throwing, unlike a failed one. The caller can tell it
    // from a finished one by the missing target.
    download(server_->url("/big"), target, sha1, &progress);
    EXPECT_EQ(progress.reportsAfterCancel(), 0u);
    EXPECT_FALSE(pathExists(target));
    const std::string prefix = readBinaryFile(partFile(target, sha1));
    // The cancel comes once 10 MiB are reported, so at least that much must be in the part file:
    // progress may not run ahead of what a resume can use.
    EXPECT_GE(prefix.size(), static_cast<size_t>(10 * kMiB));
    ASSERT_LT(prefix.size(), bytes.size());
    EXPECT_EQ(prefix, bytes.substr(0, prefix.size()));

    test::RecordingProgress resumed;
    download(server_->url("/big"), target, sha1, &resumed);
    EXPECT_EQ(readBinaryFile(target), bytes);
    // The first report of a resumed download already includes the kept prefix. With 10 MiB kept it
    // is at least 10485760, so a progress bar does not jump back to zero.
    EXPECT_GE(resumed.reports().front().second, static_cast<double>(prefix.size()));
    EXPECT_TRUE(resumed.neverFalls());
}

TEST_P(RangedDownloadTest, NothingIsTouchedWhenTheSha1OrTheSideFolderIsUnusable) {
    serve("doc", 100);
    const std::string target = local("doc");
    writeBinaryFile(target, "older");
    // The sha1 becomes a file name in the side folder, so anything but 40 hex digits is refused
    // before the folder is made. The first value would lead out of the folder; the last has the
    // right length but ends in "z".
    for (const char* sha1 :
         {"../../../../../../../../../../../tmp/x", "", "0123456789abcdef0123456789abcdef0123456z"}) {
        SCOPED_TRACE(sha1);
        EXPECT_THROW(download(server_->url("/doc"), target, sha1), NimbException);
        EXPECT_FALSE(pathExists(target + ".dl"));
    }
    writeBinaryFile(target + ".dl", "a file where the side folder belongs");
    // Forty times "a" is a well-formed sha1, so this call passes that check and fails at creating
    // the folder, where a plain file is in the way.
    expectFailure(server_->url("/doc"), target, std::string(40, 'a'),
                  "cannot create the download folder " + target + ".dl");
    EXPECT_EQ(readBinaryFile(target), "older");
    // An empty log shows that all four calls were refused before any request went out.
    EXPECT_EQ(server_->accessLog(), "");
}

// A store that stops sending fails the exchange within the transport's low-speed window, not at the
// three-hour total time-out.
TEST_P(RangedDownloadTest, AStalledStoreFailsWithinTheLowSpeedWindow) {
    // Deploys again over SetUp's settings, with a window of one second at under one byte a second,
    // so the stall is noticed quickly.
    deploy({{"transport/low_speed_bytes", "1"}, {"transport/low_speed_seconds", "1"}});
    const std::string bytes = serve("big", static_cast<size_t>(4 * kMiB));
    const std::string sha1 = sha1HexOf(bytes);
    const std::string target = local("big");
    ByteFaultRelay relay("127.0.0.1", server_->port());
    ByteFaultRelay::Fault stall =
        ByteFaultRelay::Fault::stallAfterBytes(ByteFaultRelay::Direction::ToClient, kMiB);
    // Far longer than the one-second window, so it is the client that ends the stall and not the
    // relay running out of patience.
    stall.maxStall = std::chrono::seconds(60);
    relay.queueFault(stall);

    EXPECT_THROW(download("https://127.0.0.1:" + std::to_string(relay.port()) + "/big", target, sha1),
                 NimbException);
    // The kit gave up while the store still stalled.
    EXPECT_TRUE(relay.waitForStallEndedByClient(std::chrono::seconds(60)));
    const std::string prefix = readBinaryFile(partFile(target, sha1));
    // No minimum size is asked for, since how much reached the disk before the stall is not fixed.
    // Whatever was kept must be a true beginning of the object.
    EXPECT_EQ(prefix, bytes.substr(0, prefix.size()));
}

// The entry's name ends the test's name, as in
// Stores/RangedDownloadTest.AnErrorPageNeverReachesAFile/tq7. googletest wants these names unique
// and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Stores, RangedDownloadTest, ::testing::ValuesIn(test::kRangedBackends),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             return std::string(info.param.name);
                         });

// S3Api::download takes no sha1, so there is no digest check to expect and no part file to resume
// from: a download either replaces the target whole or leaves nothing behind.
class S3DownloadTest : public test::TransferPeerTest {
protected:
    void SetUp() override {
        deploy();
        server_ = std::make_unique<NginxServer>();
    }
    std::unique_ptr<NginxServer> server_;
};

TEST_F(S3DownloadTest, FilesOfEverySizeArriveWhole) {
    for (const long long size : {0LL, 1LL, 4 * kMiB, 4 * kMiB + 1, 20 * kMiB}) {
        SCOPED_TRACE(size);
        const std::string name = "f" + std::to_string(size);
        const std::string bytes = fileContent(static_cast<size_t>(size), 9);
        writeBinaryFile(server_->file(name), bytes);
        const std::string target = local(name);
        test::RecordingProgress progress;

        S3Api().download(server_->url("/" + name), target, &progress);

        EXPECT_EQ(sha1HexOf(readBinaryFile(target)), sha1HexOf(bytes));
        EXPECT_FALSE(pathExists(target + ".dl"));
        EXPECT_TRUE(progress.neverFalls());
    }
}

TEST_F(S3DownloadTest, OnlyAWhole2xxBodyReplacesTheTarget) {
    const std::string bytes = fileContent(static_cast<size_t>(3 * kMiB + 7), 8);
    writeBinaryFile(server_->file("doc"), bytes);
    const std::string target = local("doc");
    writeBinaryFile(target, "older copy, never appended to");

    S3Api().download(server_->url("/doc"), target, nullptr);
    EXPECT_EQ(readBinaryFile(target), bytes);
    EXPECT_FALSE(pathExists(target + ".dl"));

    writeBinaryFile(target, "older");
    try {
        S3Api().download(server_->url("/missing"), target, nullptr);
        FAIL() << "a 404 passed";
    } catch (const NimbException& error) {
        EXPECT_EQ(error.getMessage(), "S3 DownLoad Fail.");
        EXPECT_EQ(error.getCode(), 404);
    }
    EXPECT_EQ(readBinaryFile(target), "older");
    EXPECT_FALSE(pathExists(target + ".dl"));

    // Cancels at 1 MiB of a little over 3. As with the ranged back-ends the call returns without
    // throwing, but here the side folder goes as well, so the next download starts from the first
    // byte.
    test::RecordingProgress cancelling(static_cast<double>(kMiB));
    S3Api().download(server_->url("/doc"), target, &cancelling);
    EXPECT_EQ(cancelling.reportsAfterCancel(), 0u);
    EXPECT_EQ(readBinaryFile(target), "older");
    EXPECT_FALSE(pathExists(target + ".dl"));
}

}  // namespace
}  // namespace pellora
