#pragma once

#include <memory>
#include <string>
#include <vector>

class QTemporaryDir;

namespace pellora::test {

class PeerProcess;

// The S3-style object store s3rver (npm; the version pinned in tests/support/s3rver/, installed
// there by scripts/install-deps.sh) run with npx over HTTPS on a free loopback port, with a test CA
// certificate for "s3.pellora.test" and the bucket hosts below it ("BUCKET.s3.pellora.test"), from
// a folder of its own. It checks request signatures (the key pair S3RVER / S3RVER) and Date.
// Started by the constructor, stopped by the destructor; throws std::runtime_error when it cannot
// start.
class S3rverPeer {
public:
    static constexpr const char* kAccessKey = "S3RVER";
    static constexpr const char* kSecretKey = "S3RVER";
    // The endpoint domain of virtual-host requests is "s3." + kServiceDomain.
    static constexpr const char* kServiceDomain = "pellora.test";

    explicit S3rverPeer(const std::vector<std::string>& buckets);
    ~S3rverPeer();
    S3rverPeer(const S3rverPeer&) = delete;
    S3rverPeer& operator=(const S3rverPeer&) = delete;

    int port() const { return port_; }
    // "s3.pellora.test:" + port.
    std::string endpoint() const;
    // "https://127.0.0.1:port/bucket/key" (path style).
    std::string pathUrl(const std::string& bucket, const std::string& key) const;
    // The ETag s3rver serves for an object (an anonymous HEAD), without its quotes; "" when it holds
    // no such object.
    std::string etag(const std::string& bucket, const std::string& key) const;
    // Where s3rver keeps the bytes of a stored object; the file is absent for no object.
    std::string objectFile(const std::string& bucket, const std::string& key) const;
    // The bytes of a stored object expected to hold `size` bytes. s3rver answers a PUT before its
    // write of the object's file has finished, so this waits (at most 30 s) until the file holds
    // that many bytes, then reads it; what it holds then is returned either way.
    std::string storedObject(const std::string& bucket, const std::string& key, size_t size) const;
    // Unfinished multipart uploads of the bucket (their folders).
    std::vector<std::string> pendingUploads(const std::string& bucket) const;
    // s3rver's own log: one line per request with its status.
    std::string log() const;

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::string dataDir_;
    int port_ = 0;
    std::unique_ptr<PeerProcess> process_;
};

}  // namespace pellora::test
