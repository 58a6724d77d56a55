// The transfer step of run.sh: a host program that loads libpellora.so, signs in against a local
// stand-in of the account service, uploads a file through the kit to a local stand-in of the
// document service and the object store s3rver (the TQ7 path, every request signed), downloads it
// back to another path, and prints both SHA-1s, the store used and the time taken.
//
//   pellora-transfer-demo /absolute/path/libpellora.so
#include <stdlib.h>

#include <QCryptographicHash>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "pellora/INimbModule.h"
#include "support/AccountStandIn.h"
#include "support/DoviFileStandIn.h"
#include "support/DoviStandIn.h"
#include "support/KitAnswer.h"
#include "support/KitHost.h"
#include "support/PeerProcess.h"
#include "support/S3rverPeer.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/Tq7SigningStandIn.h"

namespace {

constexpr char kAccessId[] = "ZGVtby10cmFuc2Zlci1pZA==";
constexpr char kAccount[] = "demo@pellora.test";
constexpr char kUserId[] = "10010";
constexpr char kBucket[] = "tq7-demo";
// 25165824 bytes. Keep it a multiple of the 1 MiB block main writes, because the file is written
// in whole blocks while this exact number is printed and passed to storedObject.
constexpr long long kFileSize = 24LL * 1024 * 1024;
// Applies separately to the sign-in, the upload and the download, not to the run as a whole.
constexpr std::chrono::minutes kWaitLimit(2);

// Gives two characters for each byte, high half first: a value of 0x3F adds "3f", and 20 bytes
// make 40 characters.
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

// Feeds the file to the hash through the device, without loading it whole here. A file that cannot
// be opened or read gives a marker text, which never equals a real digest.
std::string sha1Of(const std::string& path) {
    QFile file(QString::fromStdString(path));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return "(unreadable)";
    }
    return hash.result().toHex().toStdString();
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
    // The count is tested first, so argv[1] is read only when present; an empty argument fails the
    // '/' test as well.
    if (argc < 2 || argv[1][0] != '/') {
        return fail("usage: pellora-transfer-demo /absolute/path/libpellora.so");
    }
    pellora::test::clearProxyEnvironment();
    // Holds the deployment file, the kit's work folder and both copies of the report. Declared
    // before kit, it is destroyed after it, so the files stay in place for as long as the kit
    // object lives.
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
    // The constructor reports failure by throwing, which becomes exit status 1. The pointer is
    // declared outside the try block because the store is needed until the end of main.
    try {
        store = std::make_unique<pellora::test::S3rverPeer>(std::vector<std::string>{kBucket});
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    const std::string storeUrl = "https://127.0.0.1:" + std::to_string(store->port());
    // Signs with the store's own key pair, since an HMAC signature only matches when both sides
    // use the same secret.
    pellora::test::Tq7SigningStandIn signer(storeUrl, kBucket, pellora::test::S3rverPeer::kAccessKey,
                                            pellora::test::S3rverPeer::kSecretKey);
    pellora::test::DoviStores stores;
    stores.uploadChoice = {{"bigtq7_tq7", "tq7"}};
    stores.tq7Url = storeUrl;
    stores.tq7Bucket = kBucket;
    // Called for an upload's signature: the object key and content type become a signed single
    // PUT, returned in the service's JSON form. The lambda holds signer by reference, so signer
    // must outlive every upload.
    stores.tq7Sign = [&signer](const std::string&, const std::string& key, const std::string& type) {
        return pellora::test::putAuth(signer.singlePut(key, type));
    };
    files.setStores(stores);

    // Both hosts are loopback and the CA bundle is the test CA's. The stream is a temporary, so
    // the file is complete on disk before its path is published below.
    const std::string deployment = folder.filePath("deployment.ini").toStdString();
    std::ofstream(deployment) << "[hosts]\naccount=127.0.0.1\ndocument=127.0.0.1\n[account]\naccess_id="
                              << kAccessId << "\nsecret_key=" << secret
                              << "\n[tls]\nca_bundle=" << pellora::test::TestCa::instance().caFile() << "\n";
    // Set before the library is loaded, so the kit finds the path whenever it first reads its
    // settings.
    setenv("PELLORA_DEPLOYMENT", deployment.c_str(), 1);

    pellora::test::KitHost kit(argv[1]);
    if (kit.module() == nullptr) {
        return fail(kit.failure());
    }
    pellora::INimbConfig* config = kit.start(folder.filePath("work").toStdString());
    config->setInfoCollectEnabled(false);
    kit.setIdentity({"pellora-transfer-demo", "0.1.0", "pellora-demo", "pellora-demo"});
    kit.setServers(accountService.url(), documents.url());

    // Keeps the outcome of the steps below: once one fails, the later transfers are skipped, but
    // the digests are still printed. The block ends the session, callbacks and file object before
    // kit is destroyed.
    int status = 0;
    {
        const pellora::test::KitSignin signin = kit.signIn(kAccount, password, kWaitLimit);
        if (signin.outcome != "signed in") {
            status = fail("sign-in: " + signin.outcome);
        }

        const std::string source = folder.filePath("report.bin").toStdString();
        const std::string target = folder.filePath("report-downloaded.bin").toStdString();
        {
            std::ofstream out(source, std::ios::binary);
            // The fixed seed gives the same bytes, and so the same SHA-1, in every run.
            std::mt19937 random(7);
            std::string block(1024 * 1024, '\0');
            for (long long done = 0; done < kFileSize; done += static_cast<long long>(block.size())) {
                for (char& c : block) {
                    c = static_cast<char>(random() & 0xFF);
                }
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
            }
        }
        std::unique_ptr<pellora::INimbFile> file = kit.module()->createFile();
        auto upload = std::make_shared<pellora::test::TransferAnswer<pellora::FileInfo>>(kWaitLimit);
        const auto upStart = std::chrono::steady_clock::now();
        if (status == 0) {
            // The call takes a callback, and the wait below blocks until it has an outcome.
            // Anything but "done" is a failure text.
            file->uploadRoamingFile(signin.session, "", "0", "report.bin", "7001", "", source, upload);
            const std::string uploaded = upload->answer.wait();
            if (uploaded != "done") {
                status = fail("upload: " + uploaded);
            }
        }
        // Taken before the lookup and the wait for the stored object, so neither counts as upload
        // time.
        const double upSeconds = secondsSince(upStart);
        pellora::test::DoviStoredFile stored;
        // Looks the upload up by the id the kit returned, to name the store that took it. If it is
        // not found, the download is skipped with status still 0, and the digest comparison below
        // then fails because the target does not exist.
        if (status == 0 && files.findFile(upload->value.fileid, stored)) {
            std::printf("uploaded %lld bytes through the store \"%s\" in %.2f s\n", kFileSize,
                        stored.store.c_str(), upSeconds);
            // s3rver answers the upload before it has written the object out.
            store->storedObject(kBucket, sha1Of(source), static_cast<size_t>(kFileSize));
            auto download = std::make_shared<pellora::test::DownloadAnswer>(kWaitLimit);
            const auto downStart = std::chrono::steady_clock::now();
            file->downloadCloudFile(signin.session, upload->value.fileid, target, download);
            const std::string downloaded = download->answer.wait();
            if (downloaded != "done") {
                status = fail("download: " + downloaded);
            } else {
                std::printf("downloaded and verified in %.2f s\n", secondsSince(downStart));
            }
        }
        std::printf("sha1 of the file:       %s\nsha1 of the download:   %s\n", sha1Of(source).c_str(),
                    sha1Of(target).c_str());
        // Compares only when no step has failed yet, so an earlier failure is not reported a
        // second time as a mismatch.
        if (status == 0 && sha1Of(source) != sha1Of(target)) {
            status = fail("the download differs from the file");
        }
    }
    return status;
}
