// A small host program: loads libpellora.so by its absolute path, as an office program does, and
// signs in through the module it exports.
//
//   pellora-host /absolute/path/libpellora.so WORK_FOLDER [ACCOUNT_SERVER_URL]
//
// With an account server it signs in with the account and password in PELLORA_ACCOUNT and
// PELLORA_PASSWORD (the environment, so that they never show in a process list), prints the
// session's user id and the path of the day's log file. The kit reads its deployment settings from
// PELLORA_DEPLOYMENT or from the file beside the library.
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "pellora/INimbModule.h"
#include "support/KitHost.h"

namespace {

int fail(const std::string& what) {
    std::fprintf(stderr, "pellora-host: %s\n", what.c_str());
    return 1;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The newest file of the kit's log folder.
std::string newestLogFile(const std::string& workFolder) {
    const std::string folder = workFolder + (workFolder.back() == '/' ? "" : "/") + "pelloralog/";
    std::string newest;
    time_t newestTime = 0;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) {
        return newest;
    }
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        struct stat info;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0 &&
            stat((folder + name).c_str(), &info) == 0 && info.st_mtime >= newestTime) {
            newestTime = info.st_mtime;
            newest = folder + name;
        }
    }
    return newest;
}

bool logHolds(const std::string& path, const std::string& text) {
    std::ifstream file(path);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return !path.empty() && content.find(text) != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return fail("usage: pellora-host /absolute/path/libpellora.so WORK_FOLDER [ACCOUNT_SERVER_URL]");
    }
    const std::string libraryPath = argv[1];
    const std::string workFolder = argv[2];
    const std::string accountServer = argc > 3 ? argv[3] : "";
    if (libraryPath.empty() || libraryPath[0] != '/') {
        return fail("the library must be named by an absolute path");
    }

    pellora::test::KitHost kit(libraryPath);
    if (kit.module() == nullptr) {
        return fail(kit.failure());
    }
    pellora::INimbConfig* config = kit.start(workFolder);
    config->setLogLevel(0);
    std::printf("kit started: work folder %s\n", workFolder.c_str());

    int status = 0;
    if (!accountServer.empty()) {
        const std::string account = environment("PELLORA_ACCOUNT");
        const std::string password = environment("PELLORA_PASSWORD");
        kit.setServers(accountServer);
        kit.setIdentity({"pellora-host", "0.1.0", "pellora-host", "pellora-demo"});

        std::printf("signing in as %s at %s\n", account.c_str(), accountServer.c_str());
        const pellora::test::KitSignin signin = kit.signIn(account, password, std::chrono::seconds(60));
        if (signin.outcome != "signed in") {
            status = fail("sign-in: " + signin.outcome);
        } else {
            std::printf("signed in: user id %s\n", signin.session.getUserId().c_str());
        }
        // Log blocks are written by a background task; one still queued at release would be dropped.
        for (int i = 0; i < 100 && !logHolds(newestLogFile(workFolder), "/api/signin"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    const bool released = kit.release();
    std::printf("kit released: %s\n", released ? "shut down" : "still in use");
    if (!accountServer.empty()) {
        std::printf("log file: %s\n", newestLogFile(workFolder).c_str());
    }
    return status != 0 ? status : released ? 0 : 1;
}
