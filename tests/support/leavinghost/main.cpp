// A host process that leaves while the kit still has transfers running and queued:
//
//   pellora-leaving-host exit|unload LIBRARY WORK_FOLDER ACCOUNT_URL DOCUMENT_URL UPLOAD_PATH FILE_ID TARGET
//
// It loads the kit by its absolute path, with one upload and one download thread, signs in with
// the account and password in PELLORA_ACCOUNT and PELLORA_PASSWORD, and starts two uploads of
// UPLOAD_PATH and two downloads of the cloud file FILE_ID (to TARGET and TARGET + ".second"): one
// of each runs, the other waits in its pool. On SIGUSR1 it leaves without releasing the module:
// "exit" ends the process with exit(0), "unload" lets go of what it had from the kit and frees the
// library. Either way the module's destructor shuts the kit down while the transfers are still
// under way. On exit the host's own objects go too, between the kit's: as one of them would, an
// exit handler cancels the running download, so that the waiting one starts while the kit's
// objects made after its module are already gone; the handler prints how that one ended. The host
// links nothing of the kit, so that freeing the library unloads it.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pellora/INimbModule.h"
#include "support/KitAnswer.h"
#include "support/KitHost.h"

namespace {

using pellora::test::KitAnswer;

int fail(const std::string& what) {
    std::fprintf(stderr, "pellora-leaving-host: %s\n", what.c_str());
    return 1;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// An upload's callback that keeps nothing of the record: copying it would need the kit linked in.
class Upload : public pellora::INimbCallback<pellora::FileInfo>, public pellora::INimbProcessCallback {
public:
    bool isCanceled() override { return false; }
    void onSuccessed(const pellora::FileInfo&) override {}
    void onFailed(int, const std::string&, const std::string&) override {}
    void onProgress(double, double) override {}
};

using Download = pellora::test::DownloadAnswer;

// Starts the transfers with the session the sign-in delivers, while the kit holds it: a host that
// links nothing of the kit cannot copy it.
class StartTransfers : public pellora::INimbCallback<pellora::Session> {
public:
    StartTransfers(pellora::INimbFile& files, std::vector<std::string> arguments)
        : answer(std::chrono::minutes(1)), files_(files), arguments_(std::move(arguments)) {}

    bool isCanceled() override { return false; }
    void onSuccessed(const pellora::Session& session) override {
        const std::string& source = arguments_[0];
        const std::string& fileId = arguments_[1];
        const std::string& target = arguments_[2];
        for (const char* roamingId : {"7581", "7582"}) {
            uploads.push_back(std::make_shared<Upload>());
            files_.uploadRoamingFile(session, "", "0", "notes.txt", roamingId, "", source, uploads.back());
        }
        for (const std::string& path : {target, target + ".second"}) {
            downloads.push_back(std::make_shared<Download>(std::chrono::minutes(1)));
            files_.downloadCloudFile(session, fileId, path, downloads.back());
        }
        answer.finish("transfers started");
    }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        answer.finish(pellora::test::failureText(code, result, message));
    }

    KitAnswer answer;
    std::vector<std::shared_ptr<Upload>> uploads;
    std::vector<std::shared_ptr<Download>> downloads;

private:
    pellora::INimbFile& files_;
    const std::vector<std::string> arguments_;
};

// The transfers an exit handler finds; none once the host has freed the library.
StartTransfers* transfersAtExit = nullptr;

// Registered after the module was made and before the transfers made the rest of the kit's
// objects: it runs after those are destroyed and before the module drains the pools.
void cancelRunningDownload() {
    if (transfersAtExit == nullptr) {
        return;
    }
    transfersAtExit->downloads[0]->cancelProcess();
    const std::string second = transfersAtExit->downloads[1]->answer.wait();
    std::printf("the waiting download: %s\n", second.c_str());
    std::fflush(stdout);
}

}  // namespace

// This host is about what the kit reads while it shuts down, not about leaks: once the library is
// freed, what it never destroys is out of the leak check's sight and would look lost.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 9) {
        return fail(
            "usage: pellora-leaving-host exit|unload LIBRARY DEPLOYMENT WORK_FOLDER ACCOUNT_URL UPLOAD_PATH "
            "FILE_ID TARGET");
    }
    const std::string mode = argv[1];
    if (mode != "exit" && mode != "unload") {
        return fail("the mode is exit or unload, not " + mode);
    }
    // Blocked before the kit starts a thread, so that every thread inherits it and only the wait
    // below takes the signal.
    sigset_t leave;
    sigemptyset(&leave);
    sigaddset(&leave, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &leave, nullptr);

    setenv("PELLORA_DEPLOYMENT", argv[3], 1);
    pellora::test::KitHost kit(argv[2]);
    if (kit.module() == nullptr) {
        return fail(kit.failure());
    }
    std::atexit(cancelRunningDownload);
    pellora::INimbConfig* config = kit.start(argv[4]);
    config->setLogLevel(0);
    config->setInfoCollectEnabled(false);
    config->setThreadCount(pellora::INimbConfig::kUploadPool, 1);
    config->setThreadCount(pellora::INimbConfig::kDownloadPool, 1);
    kit.setServers(argv[5]);

    std::unique_ptr<pellora::INimbFile> files = kit.module()->createFile();
    std::unique_ptr<pellora::INimbAccount> account = kit.module()->createAccount();
    auto start =
        std::make_shared<StartTransfers>(*files, std::vector<std::string>{argv[6], argv[7], argv[8]});
    account->getLoginApi()->signin(environment("PELLORA_ACCOUNT"), environment("PELLORA_PASSWORD"), start);
    const std::string started = start->answer.wait();
    if (started != "transfers started") {
        return fail("sign-in: " + started);
    }
    transfersAtExit = start.get();
    std::printf("transfers started\n");
    std::fflush(stdout);

    int signal = 0;
    sigwait(&leave, &signal);
    std::printf("leaving by %s\n", mode.c_str());
    std::fflush(stdout);
    if (mode == "exit") {
        std::exit(0);
    }
    // What the kit made goes back before its code does; the callbacks hold the kit's cancel flags.
    transfersAtExit = nullptr;
    start.reset();
    account.reset();
    files.reset();
    kit.unload();
    std::printf("library freed\n");
    return 0;
}
