// Reading an HTTP-DNS cache file, whose text comes from answers that arrived over plain HTTP, and
// taking its entries as the address sources do. What is kept must survive being written back and
// read again.

#include "FuzzInput.h"
#include "core/address/AddressSources.h"
#include "core/address/HostIpList.h"
#include "core/address/HttpDns.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using pellora::fuzz::require;

const char* const kDomain = "cache.example.test";
constexpr int kWrittenTtl = 3600;

// A folder of its own for the run, removed when the run ends.
class TempFolder {
public:
    TempFolder() {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pellora-fuzz-XXXXXX";
        require(mkdtemp(&path_[0]) != nullptr, "a temporary folder");
        path_ += '/';
    }
    ~TempFolder() {
        std::remove((path_ + kDomain).c_str());
        rmdir(path_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const std::string& cacheFolder() {
    static const TempFolder folder;
    return folder.path();
}

void writeCacheFile(const std::string& text) {
    // A new file each time: rewriting a truncated file waits for the disk on some file systems.
    const std::string path = cacheFolder() + kDomain;
    std::remove(path.c_str());
    FILE* file = std::fopen(path.c_str(), "wb");
    require(file != nullptr, "the cache file opens");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

std::vector<std::string> acceptedBy(const std::vector<std::string>& entries,
                                    bool (*accept)(const std::string&)) {
    std::vector<std::string> kept;
    for (const std::string& entry : entries) {
        if (accept(entry)) {
            kept.push_back(entry);
        }
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellora;
    fuzz::FuzzInput input(data, size);
    writeCacheFile(input.takeRest());
    std::vector<std::string> addresses;
    int ttl = 0;
    if (!readHttpDnsCache(kDomain, addresses, ttl, cacheFolder())) {
        return 0;
    }
    require(ttl > 0, "a valid entry has time left");

    const std::vector<std::string> hosts = acceptedBy(addresses, isIpv4Address);
    acceptedBy(addresses, isProxyAddress);
    std::vector<std::string> candidates;
    HostIpList(kDomain, hosts, ttl).getCandidates(kDomain, 3, candidates);

    if (!hosts.empty()) {
        std::vector<std::string> reread;
        int rereadTtl = 0;
        std::remove((cacheFolder() + kDomain).c_str());
        require(writeHttpDnsCache(kDomain, hosts, kWrittenTtl, cacheFolder()), "the cache is written");
        require(readHttpDnsCache(kDomain, reread, rereadTtl, cacheFolder()) && reread == hosts,
                "the kept addresses read back as written");
    }
    return 0;
}
