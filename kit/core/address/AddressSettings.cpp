/*
 * Holds two process-wide address settings that may be read and changed from different threads: the
 * cache folder behind a lock, and the HTTP-DNS switch as an atomic.
 */
#include "core/address/AddressSettings.h"

#include <atomic>
#include <mutex>

#include "core/util/MutexHolder.h"

namespace pellora {

namespace {

MutexHolder& cacheFolderLock() {
    static MutexHolder lock;
    return lock;
}

std::string& cacheFolder() {
    static std::string folder;
    return folder;
}

std::atomic<bool> httpDnsEnabled{true};

}  // namespace

void setHostCacheFolder(const std::string& folder) {
    std::lock_guard<MutexHolder> guard(cacheFolderLock());
    cacheFolder() = folder;
}

std::string getHostCacheFolder() {
    // The result is copied while the lock is held, so a later change of folder can't affect the
    // string the caller has.
    std::lock_guard<MutexHolder> guard(cacheFolderLock());
    return cacheFolder();
}

void setHttpDnsEnabled(bool enabled) {
    httpDnsEnabled = enabled;
}

bool isHttpDnsEnabled() {
    return httpDnsEnabled;
}

}  // namespace pellora
