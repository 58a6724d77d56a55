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
#include <dlfcn.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "pellora/INimbModule.h"

namespace {

int fail(const std::string& what) {
    std::fprintf(stderr, "pellora-host: %s\n", what.c_str());
    return 1;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

class AccountContext : public pellora::INimbAccountContext {
public:
    explicit AccountContext(std::string server) : server_(std::move(server)) {}
    const char* getAccountServer() override { return server_.c_str(); }

private:
    std::string server_;
};

class HostContext : public pellora::INimbContext {
public:
    const char* getPlatform() override { return "linux-x64"; }
    const char* getLanguage() override { return "en-US"; }
    const char* getAppName() override { return "pellora-host"; }
    const char* getAppVersion() override { return "0.1.0"; }
    const char* getAppChannel() override { return nullptr; }
    const char* getDeviceId() override { return "pellora-host"; }
    const char* getDeviceName() override { return nullptr; }
    const char* getDeviceType() override { return "pc"; }
    const char* getReservedValue() override { return nullptr; }
    const char* getClientVersion() override { return nullptr; }
    const char* getUserAgentCookie() override { return nullptr; }
    const char* getAppPlatformUId() override { return "pellora-demo"; }
};

// Waits for the one answer of the sign-in; the kit calls it on one of its worker threads.
class SigninCallback : public pellora::INimbCallback<pellora::Session> {
public:
    bool isCanceled() override { return false; }
    void onSuccessed(const pellora::Session& session) override {
        std::lock_guard<std::mutex> guard(lock_);
        userId_ = session.getUserId();
        done_ = true;
        changed_.notify_all();
    }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        std::lock_guard<std::mutex> guard(lock_);
        failure_ = std::to_string(code) + " " + result + ": " + message;
        done_ = true;
        changed_.notify_all();
    }

    // False when no answer came in time.
    bool wait(std::string& userId, std::string& failure) {
        std::unique_lock<std::mutex> guard(lock_);
        if (!changed_.wait_for(guard, std::chrono::seconds(60), [this] { return done_; })) {
            return false;
        }
        userId = userId_;
        failure = failure_;
        return true;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool done_ = false;
    std::string userId_;
    std::string failure_;
};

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

    void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        return fail(std::string("cannot load the kit: ") + dlerror());
    }
    using GetModule = pellora::INimbModule* (*)();
    auto getModule = reinterpret_cast<GetModule>(dlsym(library, "GetNimbModule"));
    if (!getModule) {
        return fail("the kit exports no GetNimbModule");
    }

    pellora::INimbModule* module = getModule();
    pellora::INimbConfig* config = module->getConfig();
    config->setWorkFolder(workFolder);
    config->setLogLevel(0);
    std::printf("kit started: work folder %s\n", workFolder.c_str());

    int status = 0;
    if (!accountServer.empty()) {
        const std::string account = environment("PELLORA_ACCOUNT");
        const std::string password = environment("PELLORA_PASSWORD");
        auto accountContext = std::make_shared<AccountContext>(accountServer);
        auto hostContext = std::make_shared<HostContext>();
        config->setAccountContext(accountContext);
        config->setContext(hostContext);

        std::unique_ptr<pellora::INimbAccount> facade = module->createAccount();
        auto callback = std::make_shared<SigninCallback>();
        std::printf("signing in as %s at %s\n", account.c_str(), accountServer.c_str());
        facade->getLoginApi()->signin(account, password, callback);
        std::string userId;
        std::string failure;
        if (!callback->wait(userId, failure)) {
            status = fail("no answer to the sign-in");
        } else if (!failure.empty()) {
            status = fail("sign-in failed: " + failure);
        } else {
            std::printf("signed in: user id %s\n", userId.c_str());
        }
        // Log blocks are written by a background task; one still queued at release would be dropped.
        for (int i = 0; i < 100 && !logHolds(newestLogFile(workFolder), "/api/signin"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    const bool released = module->release();
    std::printf("kit released: %s\n", released ? "shut down" : "still in use");
    if (!accountServer.empty()) {
        std::printf("log file: %s\n", newestLogFile(workFolder).c_str());
    }
    dlclose(library);
    return status != 0 ? status : released ? 0 : 1;
}
