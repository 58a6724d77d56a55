#include "FileTransferEndToEnd.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "support/PeerProcess.h"
#include "support/TestCa.h"
#include "support/TransferFixtures.h"

namespace pellora::test {

// A body that is no JSON object, a missing member and a value that is not a string all give an
// empty string, so an empty result does not tell these cases apart.
std::string bodyMember(const RecordedRequest& request, const char* name) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(request.body))
        .object()
        .value(QLatin1String(name))
        .toString()
        .toStdString();
}

void FileTransferEndToEnd::startSuite(const std::function<void()>& before) {
    start_.run([&before] {
        clearProxyEnvironment();
        if (before) {
            before();
        }
        folder_ = new QTemporaryDir();
        accountService_ = new StandInService();
        documents_ = new StandInService();
        drive_ = new StandInService();
        accounts_ = new AccountStandIn(*accountService_, kAccessId, kSecretKey);
        accounts_->addAccount({kAccount, kPassword, kUserId, "Cy", "13900000001"});
        dovi_ = new DoviStandIn(*documents_, *drive_, *accounts_);
        files_ = new DoviFileStandIn(*dovi_, *documents_);
        filesV3_ = new DoviV3TransferStandIn(*dovi_, *documents_, *files_);

        // One server plays both S3-style stores, which are told apart by their bucket.
        store_ = new S3rverPeer({kTq7Bucket, kS3Bucket});
        signer_ =
            new Tq7SigningStandIn(storeBase(), kTq7Bucket, S3rverPeer::kAccessKey, S3rverPeer::kSecretKey);
        qiniu_ = new QiNiuStandIn(kQiNiuToken);
        rv_ = new RvStandIn();
        nginx_ = new NginxServer();

        // The store's bucket host names exist nowhere: the kit pins them to loopback itself, which it
        // does without its resolver hook (the hook only rewrites what a real lookup answers).
        const QString registry = folder_->filePath("registry.ini");
        // The temporary QSettings writes its file when it is destroyed at the end of this
        // statement, so the registry is on disk before the kit starts.
        QSettings(registry, QSettings::IniFormat)
            .setValue("Software/Trevassa/Office/6.0/Common/disablepellorahook", "1");
        const std::string deployment = folder_->filePath("deployment.ini").toStdString();
        // A key belongs to the last section header above it, so the order of the pieces counts:
        // driveDeployment adds a line to [hosts] and must come before proxyDeployment, which ends
        // by opening [lists]. The temporary stream is closed at the end of the statement, so the
        // file is complete before the environment names it.
        std::ofstream(deployment) << "[hosts]\naccount=127.0.0.1\ndocument=127.0.0.1\n"
                                  << driveDeployment() << proxyDeployment()
                                  << (usage_ ? "\n[usage]\nserver=" + usage_->url() : std::string())
                                  << "\n[account]\naccess_id=" << kAccessId << "\nsecret_key=" << kSecretKey
                                  << "\n[tls]\nca_bundle=" << TestCa::instance().caFile()
                                  << "\n[storage]\ns3_endpoint="
                                  << (s3Endpoint_.empty() ? store_->endpoint() : s3Endpoint_)
                                  << "\ns3_addresses=127.0.0.1\n[platform]\nregistry_file="
                                  << registry.toStdString() << "\n";
        // The variable must be set before the kit is loaded and started below, since the kit finds
        // the deployment through it.
        setenv("PELLORA_DEPLOYMENT", deployment.c_str(), 1);

        kit_ = new KitHost(PELLORA_LIBRARY_PATH);
        module_ = kit_->module();
        if (module_ == nullptr) {
            throw std::runtime_error("the kit did not load: " + kit_->failure());
        }
        INimbConfig* config = kit_->start(workFolder());
        config->setLogLevel(0);
        // Events switched on before the host names itself: the events still carry the name.
        config->setInfoCollectEnabled(usage_ != nullptr);
        if (usage_) {
            // One sender thread, so the events reach the server in the order they were sent.
            config->setThreadCount(INimbConfig::kBackgroundPool, 1);
            kit_->setIdentity(hostIdentity());
        }
        kit_->setServers(accountService_->url(), documents_->url());
        const KitSignin signin = kit_->signIn(kAccount, kPassword, std::chrono::minutes(1));
        if (signin.outcome != "signed in") {
            throw std::runtime_error("the sign-in through the kit ended with: " + signin.outcome);
        }
        session_ = new Session(signin.session);
        // release() takes the facades out of their owning pointers; from here on TearDownTestSuite
        // is responsible for deleting them.
        dovi_facade_ = module_->createDovi().release();
        fileFacade_ = module_->createFile().release();
    });
}

// Returns true when the test has already run in a child process, in which case the caller must
// return without running its body. False means that the body has to run here.
bool FileTransferEndToEnd::ranInProcessOfItsOwn() const {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    // This also ends the recursion: the child is started with a filter for one test, so it stops
    // at this check and runs the body itself.
    if (unit.test_to_run_count() <= 1) {
        return false;
    }
    const ::testing::TestInfo& test = *unit.current_test_info();
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    const std::string output = local(name + ".log");
    PeerProcess own({"/proc/self/exe", "--gtest_filter=" + name}, output);
    // Its suite starts as well: room for a slow machine, never a pace.
    const int status = own.waitForExit(240000);
    // A failed child fails this test too, with the child's output in the message. The check is not
    // fatal, so true is still returned and the body is not run a second time here.
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << name << " in a process of its own ended with wait status " << status << ":\n"
        << readTextFile(output);
    return true;
}

void FileTransferEndToEnd::TearDownTestSuite() {
    delete fileFacade_;
    fileFacade_ = nullptr;
    delete dovi_facade_;
    dovi_facade_ = nullptr;
    delete kit_;
    kit_ = nullptr;
    // module_ was obtained from kit_ and is not owned here, so it is only cleared.
    module_ = nullptr;
    delete session_;
    session_ = nullptr;
    delete documents_;
    documents_ = nullptr;
    delete drive_;
    drive_ = nullptr;
    delete accountService_;
    accountService_ = nullptr;
    delete filesV3_;
    filesV3_ = nullptr;
    delete files_;
    files_ = nullptr;
    delete dovi_;
    dovi_ = nullptr;
    delete accounts_;
    accounts_ = nullptr;
    delete nginx_;
    nginx_ = nullptr;
    delete rv_;
    rv_ = nullptr;
    delete qiniu_;
    qiniu_ = nullptr;
    delete signer_;
    signer_ = nullptr;
    delete store_;
    store_ = nullptr;
    delete usage_;
    usage_ = nullptr;
    delete folder_;
    folder_ = nullptr;
    // Choices made in one suite's before step must not reach the deployment text of another.
    proxyAddress_.clear();
    documentsAreDrive_ = false;
    s3Endpoint_.clear();
}

std::string FileTransferEndToEnd::proxyDeployment() {
    if (proxyAddress_.empty()) {
        return "";
    }
    // The first key still belongs to [hosts], the section open at this point in the deployment
    // file; the proxy addresses follow in a section of their own.
    return "http_proxy_service=proxy.pellora.test\n[lists]\nproxies=" + proxyAddress_ + "\n";
}

std::string FileTransferEndToEnd::driveDeployment() {
    return documentsAreDrive_ ? "drive=127.0.0.1:" + std::to_string(documents_->port()) + "\n" : "";
}

// Only uploadChoice depends on chosen. The addresses and keys of the other stores are filled in
// regardless, so a test can switch stores by changing the choice alone.
DoviStores FileTransferEndToEnd::stores(const std::string& chosen) {
    DoviStores s;
    s.uploadChoice = {{"bigtq7_tq7", chosen}};
    if (chosen == "s3") {
        s.uploadChoice["qn"] = "s3";
    }
    s.tq7Url = storeBase();
    s.tq7Bucket = kTq7Bucket;
    // The signing and ETag functions capture nothing and read the static signer_ and store_ when
    // they are called, so they must not be called after the suite was taken down.
    s.tq7Sign = [](const std::string& store, const std::string& key, const std::string& type) {
        return putAuth(store == "tq7" ? signer_->singlePut(key, type) : signer_->multipartStart(key, type));
    };
    s.tq7SignStep = [](const std::string& key, const std::string& stage, const std::string& uploadId,
                       const std::string& type,
                       int part) { return stepAuth(signer_->signStep(key, stage, uploadId, type, part)); };
    s.s3AccessKey = S3rverPeer::kAccessKey;
    s.s3SecretKey = S3rverPeer::kSecretKey;
    s.s3Bucket = kS3Bucket;
    s.s3Url = storeBase();
    s.s3ETag = [](const std::string& bucket, const std::string& key) { return store_->etag(bucket, key); };
    s.qiniuUrl = qiniu_->url();
    s.qiniuToken = kQiNiuToken;
    s.rvNodeUrls = {rv_->nodeUrl()};
    s.rvSecureKey = kRvKey;
    return s;
}

// Gives lines such as "GET /a/b" for requests whose path contains pathPart at any position; an
// empty pathPart selects every request. Only the documents service is searched, so requests to
// drive_ do not appear.
std::vector<std::string> FileTransferEndToEnd::received(const std::string& pathPart) {
    std::vector<std::string> lines;
    for (const RecordedRequest& request : documents_->requests()) {
        if (request.path().find(pathPart) != std::string::npos) {
            lines.push_back(request.method + " " + request.path());
        }
    }
    return lines;
}

std::string FileTransferEndToEnd::workFolder() {
    return folder_->filePath("work").toStdString();
}

std::string FileTransferEndToEnd::dayLog() {
    const QDir folder(QString::fromStdString(workFolder() + "/pelloralog"));
    // QDir::Time sorts the newest file first, so front() is the log written last.
    const QFileInfoList logs = folder.entryInfoList({"*.log"}, QDir::Files, QDir::Time);
    return logs.isEmpty() ? std::string() : readTextFile(logs.front().filePath().toStdString());
}

::testing::AssertionResult FileTransferEndToEnd::heldByStore(const std::string& store,
                                                             const std::string& bytes) {
    if (store == "qn" || store == "rv") {
        return ::testing::AssertionSuccess();
    }
    const char* bucket = store == "s3" ? kS3Bucket : kTq7Bucket;
    // Objects are stored under the SHA-1 of their content, so the bytes alone are enough to find
    // the object; its length is then compared with theirs.
    const std::string key = sha1HexOf(bytes);
    const size_t held = store_->storedObject(bucket, key, bytes.size()).size();
    if (held == bytes.size()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "s3rver holds " << held << " of " << bytes.size() << " bytes of "
                                         << bucket << "/" << key << "; its log:\n"
                                         << store_->log();
}

// The id is an out parameter because the fatal assertions need a function that returns void. It
// stays untouched when the upload fails, so check for a fatal failure before using it. v1Id
// matters only when v3 is false.
void FileTransferEndToEnd::uploadEither(bool v3, const std::string& source, const std::string& v1Id,
                                        std::string& id) {
    if (v3) {
        auto up = std::make_shared<UploadCallback<FileInfoV3>>();
        ASSERT_EQ(uploadV3(source, up), "done");
        id = up->record.id;
    } else {
        auto up = std::make_shared<UploadCallback<FileInfo>>();
        ASSERT_EQ(uploadV1(source, v1Id, up), "done");
        id = up->record.fileid;
    }
}

void FileTransferEndToEnd::uploadUntilHeld(const std::string& store, bool v3, const std::string& source,
                                           const std::string& bytes, const std::string& v1Id,
                                           std::string& id) {
    // A fatal assertion ends only the function it stands in. Without this wrapper a failed upload
    // would go on to the store check and bury the real cause under a second failure.
    ASSERT_NO_FATAL_FAILURE(uploadEither(v3, source, v1Id, id));
    ASSERT_TRUE(heldByStore(store, bytes));
}

void FileTransferEndToEnd::serveStoredForDownload(const std::string& key) {
    DoviStores s = files_->stores();
    if (const auto file = qiniu_->lastFile()) {
        writeBinaryFile(nginx_->file(key), *file);
    }
    // The blocks of the last RV upload: the chunks of its file meta.
    std::vector<RvStandIn::Chunk> chunks = rv_->chunks();
    if (!chunks.empty()) {
        // This has to be a copy: remove_if moves elements while it runs, and a reference into the
        // vector could change its value midway. With the metas A, A, B only the chunk of B is
        // kept.
        const std::string last = chunks.back().fileMeta;
        chunks.erase(
            std::remove_if(chunks.begin(), chunks.end(),
                           [&last](const RvStandIn::Chunk& chunk) { return chunk.fileMeta != last; }),
            chunks.end());
    }
    for (size_t i = 0; i < chunks.size(); ++i) {
        QDir().mkpath(QString::fromStdString(nginx_->file("download/" + key)));
        // Each chunk becomes a file named by its index from 0, so two chunks give the files 0 and
        // 1 in the key's folder.
        writeBinaryFile(nginx_->file("download/" + key + "/" + std::to_string(i)), chunks[i].body);
    }
    s.qiniuUrl = nginx_->url("");
    s.rvNodeUrls = {nginx_->url("")};
    // s is a copy, so the new addresses take effect only once it is handed back.
    files_->setStores(s);
}

// Belongs in the before step of startSuite: the deployment text and the event switch both look at
// usage_, and a server created later would be unknown to the kit.
void FileTransferUsageEvents::startUsageServer() {
    usage_ = new StandInService();
    usage_->route(
        "GET", kEventPath, [](const RecordedRequest&) { return StandInAnswer::json("{}"); },
        StandInService::Auth::Unsigned);
}

// The query value d is Base64 text made of pairs joined by &, with keys of p and a number. The
// pair p3 holds the event name and higher numbers its fields, in the order sent: p1=a&p3=x&p4=b
// gives the name x and the one field b.
std::vector<TransferEvent> FileTransferUsageEvents::transferEventList() {
    std::vector<TransferEvent> events;
    for (const RecordedRequest& request : usage_->requests()) {
        const auto text = QByteArray::fromBase64(QByteArray::fromStdString(request.queryValue("d")));
        TransferEvent event;
        for (const QByteArray& pair : text.split('&')) {
            const int equals = pair.indexOf('=');
            const QByteArray key = pair.left(equals);
            if (key.size() < 2 || key[0] != 'p' || key == "pnum") {
                continue;
            }
            // A key without a valid number converts to 0 and is dropped together with p1 and p2.
            const int index = key.mid(1).toInt();
            const std::string value = pair.mid(equals + 1).toStdString();
            if (index == 3) {
                event.name = value;
            } else if (index > 3) {
                event.fields.push_back(value);
            }
        }
        // The sign-in made by startSuite can report events of its own; leaving them out keeps the
        // counts and positions to those of the transfers.
        if (event.name.find("login") == std::string::npos) {
            events.push_back(event);
        }
    }
    return events;
}

std::vector<std::string> FileTransferUsageEvents::transferEvents() {
    return names(transferEventList());
}

std::vector<std::string> FileTransferUsageEvents::names(const std::vector<TransferEvent>& events) {
    std::vector<std::string> names;
    for (const TransferEvent& event : events) {
        names.push_back(event.name);
    }
    return names;
}

bool FileTransferUsageEvents::waitForTransferEvents(size_t count) {
    for (;;) {
        // The number of requests is read before the events are. A request that arrives in between
        // then makes the wait below return at once instead of being missed.
        const size_t seen = usage_->requests().size();
        if (transferEvents().size() >= count) {
            return true;
        }
        // A new request may be a login event, which does not count, so the loop checks again. The
        // 20 seconds apply to each wait and not to the whole call.
        if (!usage_->waitForRequests(seen + 1, std::chrono::seconds(20))) {
            return false;
        }
    }
}

// Returns the events from position from up to and including the first one that closes a write or a
// read. If none comes in time, it returns what has arrived, so the caller has to check the last
// event.
std::vector<TransferEvent> FileTransferUsageEvents::eventsOfTransfer(size_t from) {
    const auto ends = [](const TransferEvent& event) {
        return event.name.rfind("public_pellora_write_file_", 0) == 0 ||
               event.name.rfind("public_pellora_read_file_", 0) == 0;
    };
    for (;;) {
        const size_t seen = usage_->requests().size();
        const std::vector<TransferEvent> events = transferEventList();
        // Keeps begin() + from inside the vector when fewer events have arrived than the caller
        // expected.
        if (from > events.size()) {
            from = events.size();
        }
        const auto end = std::find_if(events.begin() + static_cast<long>(from), events.end(), ends);
        if (end != events.end() || !usage_->waitForRequests(seen + 1, std::chrono::seconds(20))) {
            // end + 1 takes in the closing event. After a timeout end is already events.end() and
            // must not be moved further.
            return std::vector<TransferEvent>(events.begin() + static_cast<long>(from),
                                              end == events.end() ? end : end + 1);
        }
    }
}

}  // namespace pellora::test
