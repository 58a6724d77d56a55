// File transfer as a host sees it when the document service and the stores are hostile or broken:
// addresses in other schemes, files that are no files, content other than the service named,
// refusals that echo credentials, and a file whose hash would take hours. The kit is loaded with
// dlopen; the document service is its stand-in, handing out whatever the test tells it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pellora/INimbModule.h"
#include "pellora/INimbProcessCallback.h"
#include "support/AccountStandIn.h"
#include "support/DoviFileStandIn.h"
#include "support/DoviStandIn.h"
#include "support/DoviV3TransferStandIn.h"
#include "support/HostilePeers.h"
#include "support/KitAnswer.h"
#include "support/KitHost.h"
#include "support/PeerProcess.h"
#include "support/S3rverPeer.h"
#include "support/StandInReplies.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/Tq7SigningStandIn.h"
#include "support/TransferFixtures.h"

namespace {

using pellora::FileInfo;
using pellora::FileInfoV3;
using pellora::Session;
using pellora::test::ContactWitness;
using pellora::test::DoviStoredFile;
using pellora::test::DoviStores;
using pellora::test::failureText;
using pellora::test::fileContent;
using pellora::test::md5HexOf;
using pellora::test::pathExists;
using pellora::test::readBinaryFile;
using pellora::test::RecordedRequest;
using pellora::test::sha1HexOf;
using pellora::test::StandInAnswer;
using pellora::test::StandInService;
using pellora::test::writeBinaryFile;

constexpr char kAccessId[] = "aG9zdGlsZS1hY2Nlc3MtaWQ";
constexpr char kSecretKey[] = "3c9a41e0b7d25f86a1c4e9b0d3f6a2c58e7b1d40";
constexpr char kAccount[] = "dovi@pellora.test";
constexpr char kPassword[] = "lantern over the quay";
constexpr char kUserId[] = "10004";
constexpr char kS3Bucket[] = "pellora-files";
constexpr char kGroup[] = "5";

// A host's transfer callback: the outcome once, and a cancel the host can ask for.
template <typename Result>
class TransferCallback : public Result, public pellora::INimbProcessCallback {
public:
    bool isCanceled() override { return false; }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        outcome.finish(failureText(code, result, message));
    }
    void onProgress(double, double) override {}

    // The transfers are small or end at once; a minute is room for a slow machine, never a pace.
    pellora::test::KitAnswer outcome{std::chrono::minutes(1)};
};

class DownloadCallback : public TransferCallback<pellora::INimbCallbackVoid> {
public:
    void onSuccessed() override { outcome.finish("done"); }
};

template <typename Record>
class UploadCallback : public TransferCallback<pellora::INimbCallback<Record>> {
public:
    void onSuccessed(const Record&) override { this->outcome.finish("done"); }
};

// Tells when a file is first read (not opened or looked at): inotify's IN_ACCESS.
class ReadWatch {
public:
    explicit ReadWatch(const std::string& path)
        : fd_(inotify_init1(IN_CLOEXEC)), watch_(inotify_add_watch(fd_, path.c_str(), IN_ACCESS)) {}
    ~ReadWatch() { ::close(fd_); }
    bool waitForRead() const {
        pollfd entry{fd_, POLLIN, 0};
        return watch_ >= 0 && ::poll(&entry, 1, 60000) == 1;
    }

private:
    int fd_;
    int watch_;
};

class HostileServiceEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pellora::test::clearProxyEnvironment();
        folder_ = new QTemporaryDir();
        accountService_ = new StandInService();
        documents_ = new StandInService();
        drive_ = new StandInService();
        accounts_ = new pellora::test::AccountStandIn(*accountService_, kAccessId, kSecretKey);
        accounts_->addAccount({kAccount, kPassword, kUserId, "Dovi", "13900000002"});
        dovi_ = new pellora::test::DoviStandIn(*documents_, *drive_, *accounts_);
        files_ = new pellora::test::DoviFileStandIn(*dovi_, *documents_);
        filesV3_ = new pellora::test::DoviV3TransferStandIn(*dovi_, *documents_, *files_);
        s3_ = new pellora::test::S3rverPeer({kS3Bucket});

        const QString registry = folder_->filePath("registry.ini");
        QSettings(registry, QSettings::IniFormat)
            .setValue("Software/Trevassa/Office/6.0/Common/disablepellorahook", "1");
        const std::string deployment = folder_->filePath("deployment.ini").toStdString();
        std::ofstream(deployment) << "[hosts]\naccount=127.0.0.1\ndocument=127.0.0.1\n[account]\naccess_id="
                                  << kAccessId << "\nsecret_key=" << kSecretKey
                                  << "\n[tls]\nca_bundle=" << pellora::test::TestCa::instance().caFile()
                                  << "\n[storage]\ns3_endpoint=" << s3_->endpoint()
                                  << "\ns3_addresses=127.0.0.1\n[platform]\nregistry_file="
                                  << registry.toStdString() << "\n";
        setenv("PELLORA_DEPLOYMENT", deployment.c_str(), 1);

        kit_ = new pellora::test::KitHost(PELLORA_LIBRARY_PATH);
        ASSERT_NE(kit_->module(), nullptr) << kit_->failure();
        pellora::INimbConfig* config = kit_->start(folder_->filePath("work").toStdString());
        config->setLogLevel(0);
        config->setInfoCollectEnabled(false);
        kit_->setServers(accountService_->url(), documents_->url());
        const pellora::test::KitSignin signin = kit_->signIn(kAccount, kPassword, std::chrono::minutes(1));
        ASSERT_EQ(signin.outcome, "signed in");
        session_ = new Session(signin.session);
        fileFacade_ = kit_->module()->createFile().release();
    }

    static void TearDownTestSuite() {
        delete fileFacade_;
        delete kit_;
        delete session_;
        delete filesV3_;
        delete files_;
        delete dovi_;
        delete accounts_;
        delete documents_;
        delete drive_;
        delete accountService_;
        delete s3_;
        delete folder_;
    }

    void SetUp() override {
        files_->setStores(DoviStores());
        documents_->clearRequests();
    }

    static std::string local(const std::string& name) {
        return folder_->filePath(QString::fromStdString(name)).toStdString();
    }

    // The document requests since the test began whose path holds part, as "METHOD path".
    static std::vector<std::string> received(const std::string& method, const std::string& part) {
        std::vector<std::string> lines;
        for (const RecordedRequest& request : documents_->requests()) {
            if (request.method == method && request.path().find(part) != std::string::npos) {
                lines.push_back(request.method + " " + request.path());
            }
        }
        return lines;
    }

    // Every upload request leads to a single TQ7 PUT to url.
    static DoviStores tq7UploadsTo(const std::string& url) {
        DoviStores s;
        s.uploadChoice = {{"bigtq7_tq7", "tq7"}, {"qn", "tq7"}};
        s.tq7Sign = [url](const std::string&, const std::string& key, const std::string& type) {
            pellora::TQ7UploadAuthInfo info;
            info.upload_url = url;
            info.authorization = "TQ7 hostile:c2lnbmF0dXJl";
            info.bucket_name = "tq7-bucket";
            info.object_key = key;
            info.date = "Tue, 05 Mar 2024 09:07:03 GMT";
            info.content_type = type;
            info.newfilename_in_body = false;
            return pellora::test::putAuth(info);
        };
        return s;
    }

    static std::string uploadV1(const std::string& path) {
        auto callback = std::make_shared<UploadCallback<FileInfo>>();
        fileFacade_->uploadRoamingFile(*session_, "", "0", "notes.txt", "7300", "", path, callback);
        return callback->outcome.wait();
    }

    static std::string uploadV3(const std::string& path) {
        auto callback = std::make_shared<UploadCallback<FileInfoV3>>();
        fileFacade_->uploadCloudFileV3(*session_, kGroup, "0", "plan.docx", "", path, {}, callback, {}, {},
                                       "", false);
        return callback->outcome.wait();
    }

    static std::string downloadV1(const std::string& fileId, const std::string& path) {
        auto callback = std::make_shared<DownloadCallback>();
        fileFacade_->downloadCloudFile(*session_, fileId, path, callback);
        return callback->outcome.wait();
    }

    static std::string downloadV3(const std::string& fileId, const std::string& path) {
        auto callback = std::make_shared<DownloadCallback>();
        fileFacade_->downloadCloudFileV3(*session_, fileId, path, kGroup, callback);
        return callback->outcome.wait();
    }

    static QTemporaryDir* folder_;
    static StandInService* accountService_;
    static StandInService* documents_;
    static StandInService* drive_;
    static pellora::test::AccountStandIn* accounts_;
    static pellora::test::DoviStandIn* dovi_;
    static pellora::test::DoviFileStandIn* files_;
    static pellora::test::DoviV3TransferStandIn* filesV3_;
    static pellora::test::S3rverPeer* s3_;
    static pellora::test::KitHost* kit_;
    static Session* session_;
    static pellora::INimbFile* fileFacade_;
};

QTemporaryDir* HostileServiceEndToEnd::folder_ = nullptr;
StandInService* HostileServiceEndToEnd::accountService_ = nullptr;
StandInService* HostileServiceEndToEnd::documents_ = nullptr;
StandInService* HostileServiceEndToEnd::drive_ = nullptr;
pellora::test::AccountStandIn* HostileServiceEndToEnd::accounts_ = nullptr;
pellora::test::DoviStandIn* HostileServiceEndToEnd::dovi_ = nullptr;
pellora::test::DoviFileStandIn* HostileServiceEndToEnd::files_ = nullptr;
pellora::test::DoviV3TransferStandIn* HostileServiceEndToEnd::filesV3_ = nullptr;
pellora::test::S3rverPeer* HostileServiceEndToEnd::s3_ = nullptr;
pellora::test::KitHost* HostileServiceEndToEnd::kit_ = nullptr;
Session* HostileServiceEndToEnd::session_ = nullptr;
pellora::INimbFile* HostileServiceEndToEnd::fileFacade_ = nullptr;

enum class Transfer { UploadV1, UploadV3, DownloadV1, DownloadV3 };

const char* nameOf(Transfer transfer) {
    switch (transfer) {
        case Transfer::UploadV1:
            return "V1 upload";
        case Transfer::UploadV3:
            return "V3 upload";
        case Transfer::DownloadV1:
            return "V1 download";
        default:
            return "V3 download";
    }
}

TEST_F(HostileServiceEndToEnd, AStoreAddressInAnotherSchemeReachesNoFileAndNoPort) {
    const std::string document = fileContent(20 * 1024, 71);
    const std::string source = local("document.docx");
    writeBinaryFile(source, document);
    const std::string precious = "export PATH=$HOME/bin:$PATH\n";
    unsigned seed = 0;
    for (const char* scheme : {"file", "gopher", "ftp"}) {
        for (const Transfer transfer :
             {Transfer::UploadV1, Transfer::UploadV3, Transfer::DownloadV1, Transfer::DownloadV3}) {
            SCOPED_TRACE(std::string(scheme) + " " + nameOf(transfer));
            documents_->clearRequests();
            ContactWitness witness;
            // The file a file: address names, and the base of the other schemes' addresses.
            const std::string key = sha1HexOf(precious);
            const std::string named = local("home/.bashrc-" + std::to_string(++seed));
            QDir().mkpath(QString::fromStdString(named));
            const std::string base =
                std::string(scheme) == "file"
                    ? "file://" + named
                    : std::string(scheme) + "://127.0.0.1:" + std::to_string(witness.port());
            // The object a download's address names; an upload's address is the file itself.
            const std::string object = named + "/tq7-bucket/" + key;
            QDir().mkpath(QString::fromStdString(named + "/tq7-bucket"));
            writeBinaryFile(object, precious);
            const std::string target = local("target-" + std::to_string(seed));

            std::string outcome;
            if (transfer == Transfer::UploadV1 || transfer == Transfer::UploadV3) {
                files_->setStores(tq7UploadsTo(base + "/tq7-bucket/" + key));
                outcome = transfer == Transfer::UploadV1 ? uploadV1(source) : uploadV3(source);
                EXPECT_TRUE(received("PUT", "/api/roamingfiles").empty());
                EXPECT_TRUE(received("POST", "/api/v3/groups/").empty());
            } else {
                DoviStores s;
                s.tq7Url = base;
                s.tq7Bucket = "tq7-bucket";
                files_->setStores(s);
                DoviStoredFile stored;
                stored.store = "tq7";
                stored.key = key;
                stored.sha1 = key;
                stored.size = static_cast<long long>(precious.size());
                const std::string id = std::to_string(7400 + seed);
                files_->addFile(id, stored);
                outcome = transfer == Transfer::DownloadV1 ? downloadV1(id, target) : downloadV3(id, target);
                EXPECT_FALSE(pathExists(target));
                EXPECT_FALSE(pathExists(target + ".dl"));
            }
            EXPECT_EQ(outcome.rfind("failed 0 : Protocol \"" + std::string(scheme) + "\"", 0), 0u) << outcome;
            EXPECT_EQ(sha1HexOf(readBinaryFile(object)), key) << "the named file changed";
            EXPECT_FALSE(witness.contacted());
        }
    }
}

TEST_F(HostileServiceEndToEnd, AnUploadOfAFifoOrADeviceFailsBeforeAnythingIsSent) {
    const std::string fifo = local("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string toZero = local("to-zero");
    ASSERT_EQ(::symlink("/dev/zero", toZero.c_str()), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), toZero}) {
        for (const bool v3 : {false, true}) {
            SCOPED_TRACE(path + (v3 ? " V3" : " V1"));
            documents_->clearRequests();
            EXPECT_EQ(v3 ? uploadV3(path) : uploadV1(path),
                      "failed 0 : cannot read the file to upload: " + path);
            EXPECT_EQ(documents_->requestCount(), 0u);
        }
    }
}

// A terabyte that takes no room on disk; its SHA-1 would take hours. "" where the file system keeps
// no such file.
std::string hugeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool made = fd >= 0 && ::ftruncate(fd, 1LL << 40) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return made ? path : std::string();
}

TEST_F(HostileServiceEndToEnd, ACancelStopsTheHashOfAHugeFile) {
    const std::string huge = hugeFile(local("huge-cancelled"));
    if (huge.empty()) {
        GTEST_SKIP() << "the file system keeps no sparse terabyte file";
    }
    const ReadWatch watch(huge);
    auto up = std::make_shared<UploadCallback<FileInfo>>();
    fileFacade_->uploadRoamingFile(*session_, "", "0", "huge.bin", "7500", "", huge, up);
    ASSERT_TRUE(watch.waitForRead());
    EXPECT_TRUE(up->cancelProcess());
    EXPECT_EQ(up->outcome.wait(), "failed 0 cancel: cancel");
    EXPECT_EQ(documents_->requestCount(), 0u);
}

TEST_F(HostileServiceEndToEnd, ReleasingTheKitStopsTheHashOfAHugeFile) {
    const std::string huge = hugeFile(local("huge-released"));
    if (huge.empty()) {
        GTEST_SKIP() << "the file system keeps no sparse terabyte file";
    }
    const ReadWatch watch(huge);
    auto up = std::make_shared<UploadCallback<FileInfoV3>>();
    fileFacade_->uploadCloudFileV3(*session_, kGroup, "0", "huge.bin", "", huge, {}, up, {}, {}, "", false);
    ASSERT_TRUE(watch.waitForRead());
    // The release waits for the upload pool: it returns only once the hash has stopped.
    EXPECT_TRUE(kit_->release());
    EXPECT_EQ(up->outcome.wait(), "failed 0 cancel: cancel");
    EXPECT_EQ(documents_->requestCount(), 0u);
}

TEST_F(HostileServiceEndToEnd, OnlyContentTheServiceNamedReplacesTheTarget) {
    const std::string bytes = fileContent(100 * 1024, 72);
    const std::string other = fileContent(100 * 1024, 73);
    // The S3-style store serves other bytes than the service describes.
    StandInService store;
    store.route(
        "GET", std::string("/") + kS3Bucket + "/*",
        [&other](const RecordedRequest&) {
            return StandInAnswer::text(200, other, "application/octet-stream");
        },
        StandInService::Auth::Unsigned);
    DoviStores s;
    s.s3Url = store.url();
    files_->setStores(s);
    struct Row {
        const char* name;
        bool v3;
        std::string md5;
        std::string sha1;
        std::string failure;
    };
    const Row rows[] = {
        {"V1: the MD5 of other bytes", false, md5HexOf(bytes), sha1HexOf(bytes),
         "failed 0 : file md5 mismatch after download file!"},
        {"V3: an empty SHA-1", true, md5HexOf(other), "",
         "failed 0 : file sha1 mismatch after download file!"},
    };
    unsigned seed = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DoviStoredFile stored;
        stored.store = "s3";
        stored.key = "object-" + std::to_string(++seed);
        stored.sha1 = row.sha1;
        stored.md5 = row.md5;
        stored.size = static_cast<long long>(bytes.size());
        const std::string id = std::to_string(7600 + seed);
        files_->addFile(id, stored);
        const std::string target = local("checked-" + std::to_string(seed));
        writeBinaryFile(target, "the older copy");
        EXPECT_EQ(row.v3 ? downloadV3(id, target) : downloadV1(id, target), row.failure);
        EXPECT_EQ(sha1HexOf(readBinaryFile(target)), sha1HexOf("the older copy"));
        EXPECT_FALSE(pathExists(target + ".dl"));
    }
}

TEST_F(HostileServiceEndToEnd, AStoresRefusalReachesTheHostWithoutTheCredentialsItEchoes) {
    // s3rver refuses the signature of a wrong secret and sends back the string it signed, security
    // token included, as text and as hex bytes.
    DoviStores s;
    s.uploadChoice = {{"bigtq7_tq7", "s3"}, {"qn", "s3"}};
    s.s3AccessKey = pellora::test::S3rverPeer::kAccessKey;
    s.s3SecretKey = "not-the-secret";
    s.s3SessionToken = "FQoGZXIvYXdzEJr//////////wEaDHhvc3RpbGUtdG9rZW4=";
    s.s3Bucket = kS3Bucket;
    files_->setStores(s);
    const std::string source = local("refused.docx");
    writeBinaryFile(source, fileContent(10 * 1024, 74));

    const std::string outcome = uploadV1(source);
    EXPECT_EQ(outcome.rfind("failed 403 SignatureDoesNotMatch: ", 0), 0u) << outcome;
    EXPECT_EQ(outcome.find("FQoGZXIvYXdz"), std::string::npos) << outcome;
    EXPECT_EQ(outcome.find("46 51 6f 47"), std::string::npos) << outcome;
    EXPECT_TRUE(received("PUT", "/api/roamingfiles").empty());
}

}  // namespace
