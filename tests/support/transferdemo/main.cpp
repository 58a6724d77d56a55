// The transfer step of run.sh: a host program that loads libpellora.so, signs in against a local
// stand-in of the account service, uploads a file through the kit to a local stand-in of the
// document service and the object store s3rver (the TQ7 path, every request signed), downloads it
// back to another path, and prints both SHA-1s, the store used and the time taken.
//
//   pellora-transfer-demo /absolute/path/libpellora.so
#include <dlfcn.h>
#include <stdlib.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "pellora/INimbModule.h"
#include "pellora/INimbProcessCallback.h"
#include "support/AccountStandIn.h"
#include "support/DoviFileStandIn.h"
#include "support/DoviStandIn.h"
#include "support/PeerProcess.h"
#include "support/S3rverPeer.h"
#include "support/StandInReplies.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/Tq7SigningStandIn.h"

namespace {

using pellora::test::replies::qt;

constexpr char kAccessId[] = "ZGVtby10cmFuc2Zlci1pZA==";
constexpr char kAccount[] = "demo@pellora.test";
constexpr char kUserId[] = "10010";
constexpr char kBucket[] = "tq7-demo";
constexpr long long kFileSize = 24LL * 1024 * 1024;

std::string randomHex(size_t bytes) {
    std::random_device device;
    std::string out;
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < bytes; ++i) {
        const unsigned value = device() & 0xFF;
        out += kHex[value >> 4];
        out += kHex[value & 0xF];
    }
    return out;
}

std::string sha1Of(const std::string& path) {
    QFile file(QString::fromStdString(path));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return "(unreadable)";
    }
    return hash.result().toHex().toStdString();
}

class Contexts : public pellora::INimbAccountContext,
                 public pellora::INimbDoviContext,
                 public pellora::INimbContext {
public:
    Contexts(std::string account, std::string dovi) : account_(std::move(account)), dovi_(std::move(dovi)) {}
    const char* getAccountServer() override { return account_.c_str(); }
    const char* getDoviServer() override { return dovi_.c_str(); }
    const char* getDriveServer() override { return nullptr; }
    const char* getSecurityDocServer() override { return nullptr; }
    const char* getOpenApiServer() override { return nullptr; }
    const char* getPlatform() override { return "linux-x64"; }
    const char* getLanguage() override { return "en-US"; }
    const char* getAppName() override { return "pellora-transfer-demo"; }
    const char* getAppVersion() override { return "0.1.0"; }
    const char* getAppChannel() override { return nullptr; }
    const char* getDeviceId() override { return "pellora-demo"; }
    const char* getDeviceName() override { return nullptr; }
    const char* getDeviceType() override { return "pc"; }
    const char* getReservedValue() override { return nullptr; }
    const char* getClientVersion() override { return nullptr; }
    const char* getUserAgentCookie() override { return nullptr; }
    const char* getAppPlatformUId() override { return "pellora-demo"; }

private:
    std::string account_;
    std::string dovi_;
};

// One answer of the kit, waited for.
class Answer {
public:
    void set(std::string text) {
        std::lock_guard<std::mutex> guard(lock_);
        text_ = std::move(text);
        done_ = true;
        changed_.notify_all();
    }
    std::string wait() {
        std::unique_lock<std::mutex> lock(lock_);
        return changed_.wait_for(lock, std::chrono::minutes(2), [this] { return done_; }) ? text_
                                                                                          : "no answer";
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool done_ = false;
    std::string text_;
};

std::string failure(int code, const std::string& result, const std::string& message) {
    return "failed " + std::to_string(code) + " " + result + ": " + message;
}

struct Signin : pellora::INimbCallback<pellora::Session> {
    bool isCanceled() override { return false; }
    void onSuccessed(const pellora::Session& s) override {
        session = s;
        answer.set("ok");
    }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        answer.set(failure(code, result, message));
    }
    pellora::Session session;
    Answer answer;
};

struct Upload : pellora::INimbCallback<pellora::FileInfo>, pellora::INimbProcessCallback {
    bool isCanceled() override { return false; }
    void onSuccessed(const pellora::FileInfo& file) override {
        fileId = file.fileid;
        answer.set("ok");
    }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        answer.set(failure(code, result, message));
    }
    void onProgress(double, double) override {}
    std::string fileId;
    Answer answer;
};

struct Download : pellora::INimbCallbackVoid, pellora::INimbProcessCallback {
    bool isCanceled() override { return false; }
    void onSuccessed() override { answer.set("ok"); }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        answer.set(failure(code, result, message));
    }
    void onProgress(double, double) override {}
    Answer answer;
};

QJsonObject putAuth(const pellora::TQ7UploadAuthInfo& info) {
    return QJsonObject{{"upload_url", qt(info.upload_url)},
                       {"authorization", qt(info.authorization)},
                       {"bucket_name", qt(info.bucket_name)},
                       {"object_key", qt(info.object_key)},
                       {"date", qt(info.date)},
                       {"content_type", qt(info.content_type)},
                       {"x-tqs-newfilename-in-body", false}};
}

int fail(const std::string& what) {
    std::fprintf(stderr, "pellora-transfer-demo: %s\n", what.c_str());
    return 1;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] != '/') {
        return fail("usage: pellora-transfer-demo /absolute/path/libpellora.so");
    }
    pellora::test::clearProxyEnvironment();
    QTemporaryDir folder;
    const std::string secret = randomHex(20);
    const std::string password = randomHex(12);

    pellora::test::StandInService accountService;
    pellora::test::StandInService documents;
    pellora::test::StandInService drive;
    pellora::test::AccountStandIn accounts(accountService, kAccessId, secret);
    accounts.addAccount({kAccount, password, kUserId, "Demo", "13900000009"});
    pellora::test::DoviStandIn dovi(documents, drive, accounts);
    pellora::test::DoviFileStandIn files(dovi, documents);
    std::unique_ptr<pellora::test::S3rverPeer> store;
    try {
        store = std::make_unique<pellora::test::S3rverPeer>(std::vector<std::string>{kBucket});
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    const std::string storeUrl = "https://127.0.0.1:" + std::to_string(store->port());
    pellora::test::Tq7SigningStandIn signer(storeUrl, kBucket, pellora::test::S3rverPeer::kAccessKey,
                                            pellora::test::S3rverPeer::kSecretKey);
    pellora::test::DoviStores stores;
    stores.uploadChoice = {{"bigtq7_tq7", "tq7"}};
    stores.tq7Url = storeUrl;
    stores.tq7Bucket = kBucket;
    stores.tq7Sign = [&signer](const std::string&, const std::string& key, const std::string& type) {
        return putAuth(signer.singlePut(key, type));
    };
    files.setStores(stores);

    const std::string deployment = folder.filePath("deployment.ini").toStdString();
    std::ofstream(deployment) << "[hosts]\naccount=127.0.0.1\ndocument=127.0.0.1\n[account]\naccess_id="
                              << kAccessId << "\nsecret_key=" << secret
                              << "\n[tls]\nca_bundle=" << pellora::test::TestCa::instance().caFile() << "\n";
    setenv("PELLORA_DEPLOYMENT", deployment.c_str(), 1);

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
    config->setWorkFolder(folder.filePath("work").toStdString());
    config->setInfoCollectEnabled(false);
    auto contexts = std::make_shared<Contexts>(accountService.url(), documents.url());
    config->setContext(contexts);
    config->setAccountContext(contexts);
    config->setDoviContext(contexts);

    int status = 0;
    {
        auto signin = std::make_shared<Signin>();
        module->createAccount()->getLoginApi()->signin(kAccount, password, signin);
        const std::string signedIn = signin->answer.wait();
        if (signedIn != "ok") {
            status = fail("sign-in: " + signedIn);
        }

        const std::string source = folder.filePath("report.bin").toStdString();
        const std::string target = folder.filePath("report-downloaded.bin").toStdString();
        {
            std::ofstream out(source, std::ios::binary);
            std::mt19937 random(7);
            std::string block(1024 * 1024, '\0');
            for (long long done = 0; done < kFileSize; done += static_cast<long long>(block.size())) {
                for (char& c : block) {
                    c = static_cast<char>(random() & 0xFF);
                }
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
            }
        }
        std::unique_ptr<pellora::INimbFile> file = module->createFile();
        auto upload = std::make_shared<Upload>();
        const auto upStart = std::chrono::steady_clock::now();
        if (status == 0) {
            file->uploadRoamingFile(signin->session, "", "0", "report.bin", "7001", "", source, upload);
            const std::string uploaded = upload->answer.wait();
            if (uploaded != "ok") {
                status = fail("upload: " + uploaded);
            }
        }
        const double upSeconds = secondsSince(upStart);
        pellora::test::DoviStoredFile stored;
        if (status == 0 && files.findFile(upload->fileId, stored)) {
            std::printf("uploaded %lld bytes through the store \"%s\" in %.2f s\n", kFileSize,
                        stored.store.c_str(), upSeconds);
            auto download = std::make_shared<Download>();
            const auto downStart = std::chrono::steady_clock::now();
            file->downloadCloudFile(signin->session, upload->fileId, target, download);
            const std::string downloaded = download->answer.wait();
            if (downloaded != "ok") {
                status = fail("download: " + downloaded);
            } else {
                std::printf("downloaded and verified in %.2f s\n", secondsSince(downStart));
            }
        }
        std::printf("sha1 of the file:       %s\nsha1 of the download:   %s\n", sha1Of(source).c_str(),
                    sha1Of(target).c_str());
        if (status == 0 && sha1Of(source) != sha1Of(target)) {
            status = fail("the download differs from the file");
        }
    }
    module->release();
    dlclose(library);
    return status;
}
