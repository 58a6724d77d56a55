/*
 * Lends idle libcurl handles by host key, oldest first, under one lock. An exchange takes a
 * handle, or makes its own on null, and puts it back after success; after a failure it cleans up
 * its own and discards the host's idle ones. Handles out on loan are not tracked, so discard and
 * clear do not reach them.
 */
#include "core/transport/CurlHandlePool.h"

#include <mutex>

namespace pellora {

CurlHandlePool::~CurlHandlePool() {
    clear();
}

CurlHandlePool& CurlHandlePool::instance() {
    // Never destroyed: at exit, pool threads may still finish an exchange while static objects are
    // torn down. The module's release empties it.
    static CurlHandlePool* pool = new CurlHandlePool;
    return *pool;
}

CURL* CurlHandlePool::take(const std::string& host) {
    if (host.empty()) {
        return nullptr;
    }
    std::lock_guard<MutexHolder> guard(lock_);
    const auto found = handles_.find(host);
    // A host keeps its entry after its last handle is taken, and front() on an empty deque is
    // undefined.
    if (found == handles_.end() || found->second.empty()) {
        return nullptr;
    }
    CURL* handle = found->second.front();
    found->second.pop_front();
    return handle;
}

bool CurlHandlePool::put(const std::string& host, CURL* handle) {
    if (host.empty() || handle == nullptr) {
        return false;
    }
    std::lock_guard<MutexHolder> guard(lock_);
    // The first handle put for a host creates its queue here.
    handles_[host].push_back(handle);
    return true;
}

void CurlHandlePool::discard(const std::string& host) {
    if (host.empty()) {
        return;
    }
    std::lock_guard<MutexHolder> guard(lock_);
    const auto found = handles_.find(host);
    if (found == handles_.end()) {
        return;
    }
    // Only the queue is emptied: hosts() still lists the host and size() gives 0.
    while (!found->second.empty()) {
        curl_easy_cleanup(found->second.front());
        found->second.pop_front();
    }
}

void CurlHandlePool::clear() {
    std::lock_guard<MutexHolder> guard(lock_);
    for (auto& [host, queue] : handles_) {
        while (!queue.empty()) {
            curl_easy_cleanup(queue.front());
            queue.pop_front();
        }
    }
    // Dropping the map frees only pointers, so the handles had to be cleaned up first.
    handles_.clear();
}

std::vector<std::string> CurlHandlePool::hosts() const {
    std::lock_guard<MutexHolder> guard(lock_);
    std::vector<std::string> result;
    for (const auto& entry : handles_) {
        result.push_back(entry.first);
    }
    return result;
}

size_t CurlHandlePool::size(const std::string& host) const {
    std::lock_guard<MutexHolder> guard(lock_);
    const auto found = handles_.find(host);
    return found == handles_.end() ? 0 : found->second.size();
}

void clearCurlHandlePool() {
    CurlHandlePool::instance().clear();
}

}  // namespace pellora
