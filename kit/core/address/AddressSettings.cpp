#include "core/address/AddressSettings.h"

#include <atomic>
#include <mutex>

namespace pellora {

namespace {
std::mutex cacheFolderLock;
std::string cacheFolder;
std::atomic<bool> httpDnsEnabled{true};
}  // namespace

void setHostCacheFolder(const std::string& folder) {
    std::lock_guard<std::mutex> guard(cacheFolderLock);
    cacheFolder = folder;
}

std::string getHostCacheFolder() {
    std::lock_guard<std::mutex> guard(cacheFolderLock);
    return cacheFolder;
}

void setHttpDnsEnabled(bool enabled) { httpDnsEnabled = enabled; }

bool isHttpDnsEnabled() { return httpDnsEnabled; }

}  // namespace pellora
