// A host that leaves while the kit still moves files: it exits, or frees the library, without
// releasing the module, with an upload and a download under way and one of each waiting in its
// pool. The module's destructor then drains the pools, and what the transfers still read on their
// way out must be there; on exit the waiting download even starts before the drain (the host's own
// exit handler cancels the running one). Under the sanitizers a read of freed memory ends the host
// with a report.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <string>

#include "support/Door.h"
#include "support/PeerProcess.h"
#include "support/TransferFixtures.h"
#include "transfer/endtoend/FileTransferEndToEnd.h"

namespace pellora::test {
namespace {

class HostLeavingEndToEnd : public FileTransferEndToEnd {};

TEST_F(HostLeavingEndToEnd, AHostThatLeavesWithTransfersUnderWayEndsCleanly) {
    setenv("PELLORA_ACCOUNT", kAccount, 1);
    setenv("PELLORA_PASSWORD", kPassword, 1);
    // The host names no document server: the kit reaches the stand-in as the deployment's document
    // host, through its built-in context, which also names a drive server elsewhere.
    std::string settings = readTextFile(getenv("PELLORA_DEPLOYMENT"));
    const std::string documentHost = "\ndocument=127.0.0.1\n";
    ASSERT_NE(settings.find(documentHost), std::string::npos) << settings;
    settings.replace(
        settings.find(documentHost), documentHost.size(),
        "\ndocument=127.0.0.1:" + std::to_string(documents_->port()) + "\ndrive=drive.pellora.test\n");
    const std::string deployment = local("leaving-deployment.ini");
    writeBinaryFile(deployment, settings);
    const std::string source = local("leaving-source");
    const std::string bytes = fileContent(64 * kKiB, 160);
    writeBinaryFile(source, bytes);

    struct Row {
        const char* mode;
        // What the document service answers the waiting download; "" for the file it holds.
        std::string answer;
        // How the waiting download ended, where that is what the row is about.
        std::string ending;
    };
    const Row rows[] = {
        {"exit", "", ""},
        // Read after the kit's later objects are gone: the missing members' way through the
        // record's parse, the failure and its report.
        {"exit", R"({"fileinfo":{"store":"tq7"}})", "failed 0 : json object don't has the key!"},
        {"unload", "", ""},
    };
    int run = 0;
    for (const Row& row : rows) {
        const char* mode = row.mode;
        const std::string name = mode + std::to_string(++run);
        SCOPED_TRACE(std::string(mode) + " " + row.answer);
        documents_->clearRequests();
        // The document service holds the download's request for its store; QiNiu holds the upload's
        // first block.
        auto door = std::make_shared<Door>();
        struct Opener {
            std::shared_ptr<Door> door;
            ~Opener() { door->open(); }
        } opener{door};
        documents_->queueFault("GET", "/api/files/7580/download",
                               StandInFault::heldBy([door] { door->holdHere(); }));
        if (!row.answer.empty()) {
            documents_->queueFault("GET", "/api/files/7580/download",
                                   StandInFault::answerWith(200, row.answer));
        }
        files_->setStores(stores("qn"));
        files_->addFile("7580", DoviStoredFile{"tq7", sha1HexOf(bytes), sha1HexOf(bytes), "", 64 * kKiB, {}});
        qiniu_->queueBlockFault(QiNiuStandIn::BlockFault::Stall);

        const std::string output = local("leaving-" + name + ".log");
        PeerProcess host(
            {PELLORA_LEAVING_HOST_PATH, mode, PELLORA_LIBRARY_PATH, deployment, local("work-" + name),
             accountService_->url(), source, "7580", local("leaving-target-" + name)},
            output);
        ASSERT_TRUE(qiniu_->waitForStalls(1, std::chrono::minutes(1))) << readTextFile(output);
        ASSERT_TRUE(door->waitUntilHeld()) << readTextFile(output);

        ASSERT_EQ(::kill(host.pid(), SIGUSR1), 0);
        // The transfers stop at their next step once the kit is shut down; a minute is room.
        const int status = host.waitForExit(60000);
        const std::string said = readTextFile(output);
        EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "wait status " << status << ":\n"
            << said;
        EXPECT_NE(said.find(std::string("leaving by ") + mode), std::string::npos) << said;
        EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
        EXPECT_EQ(said.find("runtime error"), std::string::npos) << said;
        if (!row.ending.empty()) {
            EXPECT_NE(said.find("the waiting download: " + row.ending + "\n"), std::string::npos) << said;
            // It asked the service once the running one had gone.
            EXPECT_EQ(received("/api/files/7580/download").size(), 2u);
        }
        qiniu_->releaseStalls();
    }
}

}  // namespace
}  // namespace pellora::test
