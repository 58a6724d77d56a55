/*
 * Runs an s3rver process in a temporary folder and lets a test see its state from two sides: over
 * HTTPS, and straight from the files it writes. The constructor prepares the data folder and the
 * certificate, then starts the process and returns only once its port accepts connections. The
 * later calls depend on what it set: port_ for the addresses and the HEAD request, dataDir_ for
 * stored objects and unfinished uploads. The file lookups rely on the folder layout and name
 * suffixes s3rver uses.
 */
#include "support/S3rverPeer.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/PeerProcess.h"
#include "support/TestCa.h"

#ifndef PELLORA_SOURCE_DIR
#error "PELLORA_SOURCE_DIR names the repository"
#endif

namespace pellora::test {

namespace {

// node loads s3rver's modules before it listens: give it time on a slow machine.
constexpr int kStartTimeoutMs = 60000;

std::string installFolder() {
    return std::string(PELLORA_SOURCE_DIR) + "/tests/support/s3rver";
}

}  // namespace

S3rverPeer::S3rverPeer(const std::vector<std::string>& buckets) : folder_(std::make_unique<QTemporaryDir>()) {
    if (!folder_->isValid()) {
        throw std::runtime_error("s3rver: no temporary folder");
    }
    const std::string dir = folder_->path().toStdString();
    dataDir_ = dir + "/data";
    QDir().mkpath(QString::fromStdString(dataDir_));
    const std::string domain = std::string("s3.") + kServiceDomain;
    const auto [cert, key] = TestCa::instance().issue({domain, "*." + domain}, {"127.0.0.1"});
    // node runs s3rver's own script: no npm launcher between the test and the server, so
    // stopping the process stops the server.
    const std::string node = findProgram("node");
    const std::string script = installFolder() + "/node_modules/s3rver/bin/s3rver.js";
    if (!QFileInfo::exists(QString::fromStdString(script))) {
        throw std::runtime_error("s3rver is not installed in " + installFolder() +
                                 " (scripts/install-deps.sh installs it)");
    }
    // A port is known to be free only at the moment it is picked; another process can take it
    // before s3rver binds it, so each attempt picks again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = pickFreePort();
        std::vector<std::string> arguments = {node,
                                              script,
                                              "-d",
                                              dataDir_,
                                              "-a",
                                              "127.0.0.1",
                                              "-p",
                                              std::to_string(port_),
                                              "--key",
                                              key,
                                              "--cert",
                                              cert,
                                              "--service-endpoint",
                                              kServiceDomain};
        for (const std::string& bucket : buckets) {
            arguments.push_back("--configure-bucket");
            arguments.push_back(bucket);
        }
        process_ = std::make_unique<PeerProcess>(arguments, dir + "/s3rver.log");
        if (process_->waitUntilListening("127.0.0.1", port_, kStartTimeoutMs)) {
            return;
        }
        // The failed server goes before the next attempt starts one on the same data folder and
        // log path.
        process_.reset();
    }
    throw std::runtime_error("s3rver did not start:\n" + log());
}

// Defined here, where QTemporaryDir and PeerProcess are complete types. Members go in reverse
// order of declaration, so process_ is destroyed before the folder it writes to; keep that order
// in the class.
S3rverPeer::~S3rverPeer() = default;

std::string S3rverPeer::endpoint() const {
    return std::string("s3.") + kServiceDomain + ":" + std::to_string(port_);
}

std::string S3rverPeer::pathUrl(const std::string& bucket, const std::string& key) const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + bucket + "/" + key;
}

std::string S3rverPeer::etag(const std::string& bucket, const std::string& key) const {
    httplib::SSLClient client("127.0.0.1", port_);
    client.set_ca_cert_path(TestCa::instance().caFile().c_str());
    client.enable_server_certificate_verification(true);
    const httplib::Result answer = client.Head("/" + bucket + "/" + key);
    // A connection or certificate failure gives no answer object and so also ends in an empty
    // string, like a missing object.
    if (!answer || answer->status != 200) {
        return std::string();
    }
    std::string value = answer->get_header_value("ETag");
    // The length check keeps a lone quote from counting as both ends; "abc" with its quotes has 5
    // characters, of which the middle 3 stay.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// A slash in the key becomes a subfolder: bucket "b" and key "x/y" give b/x/y._S3rver_object below
// the data folder.
std::string S3rverPeer::objectFile(const std::string& bucket, const std::string& key) const {
    return dataDir_ + "/" + bucket + "/" + key + "._S3rver_object";
}

std::string S3rverPeer::storedObject(const std::string& bucket, const std::string& key, size_t size) const {
    const QFileInfo file(QString::fromStdString(objectFile(bucket, key)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A new QFileInfo is made each round because one object caches the size it has read. A file
    // that does not exist yet has size 0, so the wait covers its creation too, except when 0 bytes
    // are expected.
    while (static_cast<size_t>(QFileInfo(file.filePath()).size()) != size &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    QFile bytes(file.filePath());
    return bytes.open(QIODevice::ReadOnly) ? bytes.readAll().toStdString() : std::string();
}

std::vector<std::string> S3rverPeer::pendingUploads(const std::string& bucket) const {
    std::vector<std::string> uploads;
    QDir bucketDir(QString::fromStdString(dataDir_ + "/" + bucket));
    // QDir leaves out names with a leading dot unless Hidden is given. A bucket without a folder
    // lists nothing, so the result is empty.
    for (const QString& entry : bucketDir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!entry.endsWith("._S3rver_uploads")) {
            continue;
        }
        const QDir uploadsDir(bucketDir.filePath(entry));
        // Each subfolder is one upload, and its name is returned as the upload's id.
        for (const QString& id : uploadsDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            uploads.push_back(id.toStdString());
        }
    }
    return uploads;
}

// The log lives in the temporary folder, so it has to be read while this object exists.
std::string S3rverPeer::log() const {
    return readTextFile(folder_->path().toStdString() + "/s3rver.log");
}

}  // namespace pellora::test
