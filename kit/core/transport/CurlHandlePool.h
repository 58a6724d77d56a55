#pragma once

#include "core/util/MutexHolder.h"

#include <curl/curl.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace pellora {

// libcurl easy handles kept per URL host, so exchanges with the same host reuse connections.
// Handles are taken from the front and returned at the back. The pool owns the handles lying in
// it; a taken handle belongs to its exchange until it is put back or cleaned up.
class CurlHandlePool {
public:
    CurlHandlePool() = default;
    ~CurlHandlePool();
    CurlHandlePool(const CurlHandlePool&) = delete;
    CurlHandlePool& operator=(const CurlHandlePool&) = delete;

    // The process's pool.
    static CurlHandlePool& instance();

    // The first handle of the host; null for an empty key, an unknown host or an empty queue.
    CURL* take(const std::string& host);
    // False for an empty key or a null handle (the caller cleans the handle up).
    bool put(const std::string& host, CURL* handle);
    // Cleans up every handle of the host.
    void discard(const std::string& host);
    // Cleans up every handle of every host and forgets the hosts.
    void clear();

    // Hosts known to the pool (their queues may be empty).
    std::vector<std::string> hosts() const;
    size_t size(const std::string& host) const;

private:
    mutable MutexHolder lock_;
    std::map<std::string, std::deque<CURL*>> handles_;
};

// Empties the process's pool.
void clearCurlHandlePool();

}  // namespace pellora
