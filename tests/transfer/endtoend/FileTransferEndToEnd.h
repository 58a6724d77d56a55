#pragma once

// The fixture of the file-transfer tests as a host sees them: the kit loaded with dlopen by its
// absolute path, a session from a sign-in through the loaded library, the document service's
// stand-ins checking every request's signature, and the stores: s3rver (TQ7 and S3-style uploads
// and downloads, signatures checked), the QiNiu and RV stand-ins for uploads, nginx serving what
// they stored for downloads. Each suite deriving from it starts them once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pellora/INimbModule.h"
#include "pellora/INimbProcessCallback.h"
#include "support/AccountStandIn.h"
#include "support/DoviFileStandIn.h"
#include "support/DoviStandIn.h"
#include "support/DoviV3TransferStandIn.h"
#include "support/KitAnswer.h"
#include "support/KitHost.h"
#include "support/NginxServer.h"
#include "support/PeerProcess.h"
#include "support/QiNiuStandIn.h"
#include "support/RvStandIn.h"
#include "support/S3rverPeer.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/Tq7SigningStandIn.h"
#include "support/TransferFixtures.h"

namespace pellora::test {

constexpr char kAccessId[] = "dHJhbnNmZXItYWNjZXNzLWlk";
constexpr char kSecretKey[] = "7d3f52e86a9b0c1d2e3f4a5b6c7d8e9f4c1e9a0b";
constexpr char kAccount[] = "cy@pellora.test";
constexpr char kPassword[] = "tq7 parcel lantern";
constexpr char kUserId[] = "10003";
constexpr char kTq7Bucket[] = "tq7-bucket";
constexpr char kS3Bucket[] = "pellora-files";
constexpr char kQiNiuToken[] = "qn-upload-token";
constexpr char kRvKey[] = "00112233445566778899aabbccddeeff";
constexpr char kGroup[] = "5";
constexpr long long kKiB = 1024;

// What reaches a host's transfer callback: the outcome once, every progress report, and a cancel
// the host asks for once a given number of bytes went (or before the transfer starts).
class Outcome : public KitAnswer {
public:
    // The transfers are small; a minute is room for a slow machine, never a pace.
    Outcome() : KitAnswer(std::chrono::minutes(1)) {}

    void record(double done) {
        std::lock_guard<std::mutex> guard(lock_);
        rising_ = rising_ && done > last_;
        last_ = done;
        ++reports_;
    }
    bool rising() const {
        std::lock_guard<std::mutex> guard(lock_);
        return rising_;
    }
    int reports() const {
        std::lock_guard<std::mutex> guard(lock_);
        return reports_;
    }

private:
    mutable std::mutex lock_;
    bool rising_ = true;
    double last_ = -1;
    int reports_ = 0;
};

template <typename Result>
class TransferCallback : public Result, public pellora::INimbProcessCallback {
public:
    bool isCanceled() override { return false; }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        outcome.finish(failureText(code, result, message));
    }
    void onProgress(double, double done) override {
        outcome.record(done);
        if (cancelAt >= 0 && done >= cancelAt) {
            cancelProcess();
        }
        if (onFirstProgress) {
            auto once = std::move(onFirstProgress);
            onFirstProgress = nullptr;
            once();
        }
    }

    Outcome outcome;
    double cancelAt = -1;
    std::function<void()> onFirstProgress;
};

class DownloadCallback : public TransferCallback<pellora::INimbCallbackVoid> {
public:
    void onSuccessed() override { outcome.finish("done"); }
};

template <typename Record>
class UploadCallback : public TransferCallback<pellora::INimbCallback<Record>> {
public:
    void onSuccessed(const Record& value) override {
        record = value;
        this->outcome.finish("done");
    }
    Record record;
};

class FileTransferEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        clearProxyEnvironment();
        folder_ = new QTemporaryDir();
        accountService_ = new StandInService();
        documents_ = new StandInService();
        drive_ = new StandInService();
        accounts_ = new AccountStandIn(*accountService_, kAccessId, kSecretKey);
        accounts_->addAccount({kAccount, kPassword, kUserId, "Cy", "13900000001"});
        dovi_ = new DoviStandIn(*documents_, *drive_, *accounts_);
        files_ = new DoviFileStandIn(*dovi_, *documents_);
        filesV3_ = new DoviV3TransferStandIn(*dovi_, *documents_, *files_);

        store_ = new S3rverPeer({kTq7Bucket, kS3Bucket});
        signer_ =
            new Tq7SigningStandIn(storeBase(), kTq7Bucket, S3rverPeer::kAccessKey, S3rverPeer::kSecretKey);
        qiniu_ = new QiNiuStandIn(kQiNiuToken);
        rv_ = new RvStandIn();
        nginx_ = new NginxServer();

        // The store's bucket host names exist nowhere: the kit pins them to loopback itself, which it
        // does without its resolver hook (the hook only rewrites what a real lookup answers).
        const QString registry = folder_->filePath("registry.ini");
        QSettings(registry, QSettings::IniFormat)
            .setValue("Software/Trevassa/Office/6.0/Common/disablepellorahook", "1");
        const std::string deployment = folder_->filePath("deployment.ini").toStdString();
        std::ofstream(deployment) << "[hosts]\naccount=127.0.0.1\ndocument=127.0.0.1\n"
                                  << driveDeployment() << proxyDeployment()
                                  << (usage_ ? "\n[usage]\nserver=" + usage_->url() : std::string())
                                  << "\n[account]\naccess_id=" << kAccessId << "\nsecret_key=" << kSecretKey
                                  << "\n[tls]\nca_bundle=" << TestCa::instance().caFile()
                                  << "\n[storage]\ns3_endpoint=" << store_->endpoint()
                                  << "\ns3_addresses=127.0.0.1\n[platform]\nregistry_file="
                                  << registry.toStdString() << "\n";
        setenv("PELLORA_DEPLOYMENT", deployment.c_str(), 1);

        kit_ = new KitHost(PELLORA_LIBRARY_PATH);
        module_ = kit_->module();
        ASSERT_NE(module_, nullptr) << kit_->failure();
        pellora::INimbConfig* config = kit_->start(folder_->filePath("work").toStdString());
        config->setLogLevel(0);
        // Events switched on before the host names itself: the events still carry the name.
        config->setInfoCollectEnabled(usage_ != nullptr);
        if (usage_) {
            // One sender thread, so the events reach the server in the order they were sent.
            config->setThreadCount(pellora::INimbConfig::kBackgroundPool, 1);
            kit_->setIdentity(hostIdentity());
        }
        kit_->setServers(accountService_->url(), documents_->url());
        const KitSignin signin = kit_->signIn(kAccount, kPassword, std::chrono::minutes(1));
        EXPECT_EQ(signin.outcome, "signed in");
        session_ = new Session(signin.session);
        dovi_facade_ = module_->createDovi().release();
        fileFacade_ = module_->createFile().release();
    }

    static void TearDownTestSuite() {
        delete fileFacade_;
        delete dovi_facade_;
        delete kit_;
        kit_ = nullptr;
        delete session_;
        delete documents_;
        delete drive_;
        delete accountService_;
        delete filesV3_;
        delete files_;
        delete dovi_;
        delete accounts_;
        delete nginx_;
        delete rv_;
        delete qiniu_;
        delete signer_;
        delete store_;
        delete folder_;
    }

    // The maker's HTTP proxy service with the built-in list of its addresses; none unless a fixture
    // set proxyAddress_.
    static std::string proxyDeployment() {
        if (proxyAddress_.empty()) {
            return "";
        }
        return "http_proxy_service=proxy.pellora.test\n[lists]\nproxies=" + proxyAddress_ + "\n";
    }

    // The document service named the drive server as well, when a fixture set documentsAreDrive_.
    static std::string driveDeployment() {
        return documentsAreDrive_ ? "drive=127.0.0.1:" + std::to_string(documents_->port()) + "\n" : "";
    }

    // The host program as the usage events name it.
    static HostIdentity hostIdentity(const std::string& platformUId = "pc-suite") {
        return {"writer", "11.2.0", "device-0042", platformUId};
    }

    static std::string storeBase() { return "https://127.0.0.1:" + std::to_string(store_->port()); }

    // Stores as the service names them, with the upload of "bigtq7_tq7" going to chosen.
    static DoviStores stores(const std::string& chosen) {
        DoviStores s;
        s.uploadChoice = {{"bigtq7_tq7", chosen}};
        if (chosen == "s3") {
            s.uploadChoice["qn"] = "s3";
        }
        s.tq7Url = storeBase();
        s.tq7Bucket = kTq7Bucket;
        s.tq7Sign = [](const std::string& store, const std::string& key, const std::string& type) {
            return putAuth(store == "tq7" ? signer_->singlePut(key, type)
                                          : signer_->multipartStart(key, type));
        };
        s.tq7SignStep = [](const std::string& key, const std::string& stage, const std::string& uploadId,
                           const std::string& type, int part) {
            return stepAuth(signer_->signStep(key, stage, uploadId, type, part));
        };
        s.s3AccessKey = S3rverPeer::kAccessKey;
        s.s3SecretKey = S3rverPeer::kSecretKey;
        s.s3Bucket = kS3Bucket;
        s.s3Url = storeBase();
        s.s3ETag = [](const std::string& bucket, const std::string& key) {
            return store_->etag(bucket, key);
        };
        s.qiniuUrl = qiniu_->url();
        s.qiniuToken = kQiNiuToken;
        s.rvNodeUrls = {rv_->nodeUrl()};
        s.rvSecureKey = kRvKey;
        return s;
    }

    void SetUp() override {
        files_->setStores(stores("tq7"));
        documents_->clearRequests();
    }

    std::string local(const std::string& name) const {
        return folder_->filePath(QString::fromStdString(name)).toStdString();
    }

    // The document requests since the test began, as "METHOD path".
    static std::vector<std::string> received(const std::string& pathPart) {
        std::vector<std::string> lines;
        for (const RecordedRequest& request : documents_->requests()) {
            if (request.path().find(pathPart) != std::string::npos) {
                lines.push_back(request.method + " " + request.path());
            }
        }
        return lines;
    }

    // s3rver answers a PUT before it has written the object out, so a download right after an
    // upload to the TQ7 or S3-style store first waits until the store holds all of it.
    static bool heldByStore(const std::string& store, const std::string& bytes) {
        if (store == "qn" || store == "rv") {
            return true;
        }
        const char* bucket = store == "s3" ? kS3Bucket : kTq7Bucket;
        return store_->storedObject(bucket, sha1HexOf(bytes), bytes.size()).size() == bytes.size();
    }

    // Puts what the QiNiu and RV stand-ins stored where nginx serves it, and points the stores'
    // download addresses there.
    static void serveStoredForDownload(const std::string& key) {
        DoviStores s = files_->stores();
        if (const auto file = qiniu_->lastFile()) {
            writeBinaryFile(nginx_->file(key), *file);
        }
        const auto chunks = rv_->chunks();
        for (size_t i = 0; i < chunks.size(); ++i) {
            QDir().mkpath(QString::fromStdString(nginx_->file("download/" + key)));
            writeBinaryFile(nginx_->file("download/" + key + "/" + std::to_string(i)), chunks[i].body);
        }
        s.qiniuUrl = nginx_->url("");
        s.rvNodeUrls = {nginx_->url("")};
        files_->setStores(s);
    }

    static std::string uploadV1(const std::string& path, const std::string& fileId,
                                const std::shared_ptr<UploadCallback<FileInfo>>& callback) {
        fileFacade_->uploadRoamingFile(*session_, "", "0", "notes.txt", fileId, "", path, callback);
        return callback->outcome.wait();
    }

    static std::string downloadV1(const std::string& fileId, const std::string& path,
                                  const std::shared_ptr<DownloadCallback>& callback) {
        fileFacade_->downloadCloudFile(*session_, fileId, path, callback);
        return callback->outcome.wait();
    }

    static std::string uploadV3(const std::string& path,
                                const std::shared_ptr<UploadCallback<FileInfoV3>>& callback,
                                pellora::INimbFile* facade = nullptr) {
        (facade ? facade : fileFacade_)
            ->uploadCloudFileV3(*session_, kGroup, "0", "plan.docx", "", path, {}, callback, {}, {}, "",
                                false);
        return callback->outcome.wait();
    }

    static std::string downloadV3(const std::string& fileId, const std::string& path,
                                  const std::shared_ptr<DownloadCallback>& callback) {
        fileFacade_->downloadCloudFileV3(*session_, fileId, path, kGroup, callback);
        return callback->outcome.wait();
    }

    static inline QTemporaryDir* folder_ = nullptr;
    static inline StandInService* accountService_ = nullptr;
    static inline StandInService* documents_ = nullptr;
    static inline StandInService* drive_ = nullptr;
    static inline AccountStandIn* accounts_ = nullptr;
    static inline DoviStandIn* dovi_ = nullptr;
    static inline DoviFileStandIn* files_ = nullptr;
    static inline DoviV3TransferStandIn* filesV3_ = nullptr;
    static inline S3rverPeer* store_ = nullptr;
    static inline Tq7SigningStandIn* signer_ = nullptr;
    static inline QiNiuStandIn* qiniu_ = nullptr;
    static inline RvStandIn* rv_ = nullptr;
    static inline NginxServer* nginx_ = nullptr;
    static inline KitHost* kit_ = nullptr;
    static inline INimbModule* module_ = nullptr;
    static inline Session* session_ = nullptr;
    static inline INimbDovi* dovi_facade_ = nullptr;
    static inline INimbFile* fileFacade_ = nullptr;
    static inline std::string proxyAddress_;
    static inline bool documentsAreDrive_ = false;
    // The usage-event server; none unless a fixture set it.
    static inline StandInService* usage_ = nullptr;
};

}  // namespace pellora::test
