#pragma once

// File transfer as a host sees it: the kit loaded with dlopen by its absolute path, a session from
// a sign-in through the loaded library, the document service's stand-ins checking every request's
// signature, and the stores: s3rver (TQ7 and S3-style uploads and downloads, signatures checked),
// the QiNiu and RV stand-ins for uploads, nginx serving what they stored for downloads.
//
// The fixtures the end-to-end transfer tests share; each test source of the executable adds its
// own tests to them.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <chrono>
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
#include "support/ProxyServers.h"
#include "support/QiNiuStandIn.h"
#include "support/RvStandIn.h"
#include "support/S3rverPeer.h"
#include "support/StandInService.h"
#include "support/SuiteStart.h"
#include "support/Tq7SigningStandIn.h"

namespace pellora::test {

inline constexpr char kAccessId[] = "dHJhbnNmZXItYWNjZXNzLWlk";
inline constexpr char kSecretKey[] = "7d3f52e86a9b0c1d2e3f4a5b6c7d8e9f4c1e9a0b";
inline constexpr char kAccount[] = "cy@pellora.test";
inline constexpr char kPassword[] = "tq7 parcel lantern";
inline constexpr char kUserId[] = "10003";
inline constexpr char kTq7Bucket[] = "tq7-bucket";
inline constexpr char kS3Bucket[] = "pellora-files";
inline constexpr char kQiNiuToken[] = "qn-upload-token";
inline constexpr char kRvKey[] = "00112233445566778899aabbccddeeff";
inline constexpr char kGroup[] = "5";
inline constexpr long long kKiB = 1024;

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
class TransferCallback : public Result, public INimbProcessCallback {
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

class DownloadCallback : public TransferCallback<INimbCallbackVoid> {
public:
    void onSuccessed() override { outcome.finish("done"); }
};

template <typename Record>
class UploadCallback : public TransferCallback<INimbCallback<Record>> {
public:
    void onSuccessed(const Record& value) override {
        record = value;
        this->outcome.finish("done");
    }
    Record record;
};

// The member of a JSON request body, "" when it has none.
std::string bodyMember(const RecordedRequest& request, const char* name);

class FileTransferEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startSuite(nullptr); }
    static void TearDownTestSuite();

    // Starts the suite: first what a derived fixture adds (its peers and settings), then the
    // stand-ins, the stores and the kit, signed in. What fails to start fails every test.
    static void startSuite(const std::function<void()>& before);

    // The maker's HTTP proxy service with the built-in list of its addresses; none unless a fixture
    // set proxyAddress_.
    static std::string proxyDeployment();
    // The document service named the drive server as well, when a fixture set documentsAreDrive_.
    static std::string driveDeployment();
    // The host program as the usage events name it.
    static HostIdentity hostIdentity(const std::string& platformUId = "pc-suite") {
        return {"writer", "11.2.0", "device-0042", platformUId};
    }

    static std::string storeBase() { return "https://127.0.0.1:" + std::to_string(store_->port()); }

    // Stores as the service names them, with the upload of "bigtq7_tq7" going to chosen.
    static DoviStores stores(const std::string& chosen);

    void SetUp() override {
        ASSERT_TRUE(start_.started());
        files_->setStores(stores("tq7"));
        documents_->clearRequests();
    }

    std::string local(const std::string& name) const {
        return folder_->filePath(QString::fromStdString(name)).toStdString();
    }

    // A test that releases the module leaves the kit shut down for the rest of its process: there
    // is no way back from a release. Where this process runs other tests as well, such a test runs
    // in a process of its own (this program, told to run that test alone) and fails with what that
    // process said when it failed; true then, and the test returns at once. False where the test is
    // the only one this process runs: it runs here.
    bool ranInProcessOfItsOwn() const;

    // The document requests since the test began, as "METHOD path".
    static std::vector<std::string> received(const std::string& pathPart);

    // The kit's work folder, and its log of the day ("" while there is none).
    static std::string workFolder();
    static std::string dayLog();

    // s3rver answers a PUT before it has written the object out, so a download right after an
    // upload to the TQ7 or S3-style store first waits until the store holds all of it.
    // When it does not, the failure shows how much the store holds and what s3rver logged.
    static ::testing::AssertionResult heldByStore(const std::string& store, const std::string& bytes);

    // Puts what the QiNiu and RV stand-ins stored last where nginx serves it, and points the stores'
    // download addresses there.
    static void serveStoredForDownload(const std::string& key);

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
                                INimbFile* facade = nullptr) {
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

    // Uploads source through V3 or through V1 as v1Id; id is the file's id at the service. Call it
    // inside ASSERT_NO_FATAL_FAILURE.
    static void uploadEither(bool v3, const std::string& source, const std::string& v1Id, std::string& id);

    // The same for source, which holds bytes, and then waits until the store holds it.
    static void uploadUntilHeld(const std::string& store, bool v3, const std::string& source,
                                const std::string& bytes, const std::string& v1Id, std::string& id);

    inline static SuiteStart start_;
    inline static QTemporaryDir* folder_ = nullptr;
    inline static StandInService* accountService_ = nullptr;
    inline static StandInService* documents_ = nullptr;
    inline static StandInService* drive_ = nullptr;
    inline static AccountStandIn* accounts_ = nullptr;
    inline static DoviStandIn* dovi_ = nullptr;
    inline static DoviFileStandIn* files_ = nullptr;
    inline static DoviV3TransferStandIn* filesV3_ = nullptr;
    inline static S3rverPeer* store_ = nullptr;
    inline static Tq7SigningStandIn* signer_ = nullptr;
    inline static QiNiuStandIn* qiniu_ = nullptr;
    inline static RvStandIn* rv_ = nullptr;
    inline static NginxServer* nginx_ = nullptr;
    inline static KitHost* kit_ = nullptr;
    inline static INimbModule* module_ = nullptr;
    inline static Session* session_ = nullptr;
    inline static INimbDovi* dovi_facade_ = nullptr;
    inline static INimbFile* fileFacade_ = nullptr;
    inline static std::string proxyAddress_;
    inline static bool documentsAreDrive_ = false;
    // The S3-style store's endpoint ("host:port") when a fixture names one; s3rver's otherwise.
    inline static std::string s3Endpoint_;
    // The usage-event server; none unless a fixture set it.
    inline static StandInService* usage_ = nullptr;
};

// The same kit with the document service named as the deployment's drive server too: uploads ask
// for the S3-style store alone and V1 downloads name it.
class FileTransferOnTheDrive : public FileTransferEndToEnd {
protected:
    static void SetUpTestSuite() {
        startSuite([] { documentsAreDrive_ = true; });
    }
};

// The same kit with the maker's HTTP proxy service in its deployment: one squid whose own hosts
// file is the only place the proxied store names resolve. From this machine those names resolve
// nowhere, so the direct transfer fails the way an unreachable store does.
class FileTransferThroughProxy : public FileTransferEndToEnd {
protected:
    static constexpr char kReachable[] = "qn.pellora.test";
    static constexpr char kRefused[] = "closed.pellora.test";

    static void SetUpTestSuite() {
        startSuite([] {
            squid_ = new SquidProxyServer(std::map<std::string, std::string>{{kReachable, "127.0.0.1"}});
            proxyAddress_ = "127.0.0.1:" + std::to_string(squid_->port());
        });
    }

    static void TearDownTestSuite() {
        FileTransferEndToEnd::TearDownTestSuite();
        delete squid_;
        squid_ = nullptr;
    }

    inline static SquidProxyServer* squid_ = nullptr;
};

// A usage event as the server reads it: p3 of the base64 text in the "d" query, its name, and p4
// on, its fields.
struct TransferEvent {
    std::string name;
    std::vector<std::string> fields;
};

// The same kit sending its usage events to a stand-in of the usage-event server.
class FileTransferUsageEvents : public FileTransferEndToEnd {
protected:
    static constexpr char kEventPath[] = "/jovv6internet/infos.ads";

    static void SetUpTestSuite() { startSuite(startUsageServer); }

    // The usage-event server, for a fixture's start.
    static void startUsageServer();

    // The transfer events received so far, in the order they arrived.
    static std::vector<TransferEvent> transferEventList();
    // Their names.
    static std::vector<std::string> transferEvents();

    static bool waitForTransferEvents(size_t count);

    // The transfer events from index `from` on, up to the first that ends a transfer
    // (write_file_... or read_file_...), waiting for it; what arrived when it does not come.
    static std::vector<TransferEvent> eventsOfTransfer(size_t from);
    static std::vector<std::string> names(const std::vector<TransferEvent>& events);
};

}  // namespace pellora::test
