// A host process that the transfer tests kill in the middle of a download:
//
//   pellora-download-child /absolute/path/libpellora.so WORK_FOLDER ACCOUNT_URL DOCUMENT_URL FILE_ID TARGET
//
// It loads the kit, signs in with the account and password in PELLORA_ACCOUNT and
// PELLORA_PASSWORD, and downloads the cloud file FILE_ID to TARGET. Once half the bytes arrived it
// stops taking more (its progress callback never returns), so the download stays unfinished until
// the test kills the process. The kit reads its deployment settings from PELLORA_DEPLOYMENT.
#include <dlfcn.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "pellora/INimbModule.h"
#include "pellora/INimbProcessCallback.h"

namespace {

int fail(const std::string& what) {
    std::fprintf(stderr, "pellora-download-child: %s\n", what.c_str());
    return 1;
}

class Contexts : public pellora::INimbAccountContext, public pellora::INimbDoviContext {
public:
    Contexts(std::string account, std::string dovi) : account_(std::move(account)), dovi_(std::move(dovi)) {}
    const char* getAccountServer() override { return account_.c_str(); }
    const char* getDoviServer() override { return dovi_.c_str(); }
    const char* getDriveServer() override { return nullptr; }
    const char* getSecurityDocServer() override { return nullptr; }
    const char* getOpenApiServer() override { return nullptr; }

private:
    std::string account_;
    std::string dovi_;
};

// The one answer of a call, waited for by main.
class Answer {
public:
    void finish(const std::string& failure) {
        std::lock_guard<std::mutex> guard(lock_);
        failure_ = failure;
        done_ = true;
        changed_.notify_all();
    }
    std::string wait() {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [this] { return done_; });
        return failure_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool done_ = false;
    std::string failure_;
};

class SigninCallback : public pellora::INimbCallback<pellora::Session> {
public:
    bool isCanceled() override { return false; }
    void onSuccessed(const pellora::Session& s) override {
        session = s;
        answer.finish("");
    }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        answer.finish(std::to_string(code) + " " + result + ": " + message);
    }
    pellora::Session session;
    Answer answer;
};

class HeldDownload : public pellora::INimbCallbackVoid, public pellora::INimbProcessCallback {
public:
    bool isCanceled() override { return false; }
    void onSuccessed() override { answer.finish("the download ended before it was held"); }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        answer.finish(std::to_string(code) + " " + result + ": " + message);
    }
    void onProgress(double total, double done) override {
        if (total > 0 && done * 2 >= total) {
            // Holds the transfer's thread until the process is killed.
            for (;;) {
                ::pause();
            }
        }
    }
    Answer answer;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        return fail(
            "usage: pellora-download-child LIBRARY WORK_FOLDER ACCOUNT_URL DOCUMENT_URL FILE_ID TARGET");
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        return fail(std::string("cannot load the kit: ") + dlerror());
    }
    auto getModule = reinterpret_cast<pellora::INimbModule* (*)()>(dlsym(library, "GetNimbModule"));
    if (!getModule) {
        return fail("the kit exports no GetNimbModule");
    }
    pellora::INimbModule* module = getModule();
    pellora::INimbConfig* config = module->getConfig();
    config->setWorkFolder(argv[2]);
    config->setLogLevel(0);
    config->setInfoCollectEnabled(false);
    auto contexts = std::make_shared<Contexts>(argv[3], argv[4]);
    config->setAccountContext(contexts);
    config->setDoviContext(contexts);

    const char* account = std::getenv("PELLORA_ACCOUNT");
    const char* password = std::getenv("PELLORA_PASSWORD");
    auto signin = std::make_shared<SigninCallback>();
    module->createAccount()->getLoginApi()->signin(account ? account : "", password ? password : "", signin);
    if (const std::string failure = signin->answer.wait(); !failure.empty()) {
        return fail("sign-in failed: " + failure);
    }
    std::unique_ptr<pellora::INimbFile> files = module->createFile();
    auto download = std::make_shared<HeldDownload>();
    files->downloadCloudFile(signin->session, argv[5], argv[6], download);
    return fail(download->answer.wait());
}
