// A host process that the transfer tests kill in the middle of a download:
//
//   pellora-download-child /absolute/path/libpellora.so WORK_FOLDER ACCOUNT_URL DOCUMENT_URL FILE_ID TARGET
//
// It loads the kit, signs in with the account and password in PELLORA_ACCOUNT and
// PELLORA_PASSWORD, and downloads the cloud file FILE_ID to TARGET. Once half the bytes arrived it
// stops taking more (its progress callback never returns), so the download stays unfinished until
// the test kills the process. The kit reads its deployment settings from PELLORA_DEPLOYMENT.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "pellora/INimbModule.h"
#include "support/KitAnswer.h"
#include "support/KitHost.h"

namespace {

using pellora::test::KitAnswer;

int fail(const std::string& what) {
    std::fprintf(stderr, "pellora-download-child: %s\n", what.c_str());
    return 1;
}

class HeldDownload : public pellora::test::DownloadAnswer {
public:
    void onSuccessed() override { answer.finish("the download ended before it was held"); }
    void onProgress(double total, double done) override {
        if (total > 0 && done * 2 >= total) {
            // Holds the transfer's thread until the process is killed.
            for (;;) {
                ::pause();
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        return fail(
            "usage: pellora-download-child LIBRARY WORK_FOLDER ACCOUNT_URL DOCUMENT_URL FILE_ID TARGET");
    }
    pellora::test::KitHost kit(argv[1]);
    if (kit.module() == nullptr) {
        return fail(kit.failure());
    }
    pellora::INimbConfig* config = kit.start(argv[2]);
    config->setLogLevel(0);
    config->setInfoCollectEnabled(false);
    kit.setServers(argv[3], argv[4]);

    const char* account = std::getenv("PELLORA_ACCOUNT");
    const char* password = std::getenv("PELLORA_PASSWORD");
    const pellora::test::KitSignin signin =
        kit.signIn(account ? account : "", password ? password : "", KitAnswer::kNoLimit);
    if (signin.outcome != "signed in") {
        return fail("sign-in: " + signin.outcome);
    }
    std::unique_ptr<pellora::INimbFile> files = kit.module()->createFile();
    auto download = std::make_shared<HeldDownload>();
    files->downloadCloudFile(signin.session, argv[5], argv[6], download);
    return fail(download->answer.wait());
}
