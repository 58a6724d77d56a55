#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace pellora {

// A SHA-1 worked out on a thread of its own from copies of the bytes, so the thread that receives
// a download does not wait for the digest: the check costs no second read of the file and next to
// no time on the transfer's thread. At most a few MiB wait for the hasher; update blocks beyond that.
class BackgroundSha1 {
public:
    BackgroundSha1();
    ~BackgroundSha1();
    BackgroundSha1(const BackgroundSha1&) = delete;
    BackgroundSha1& operator=(const BackgroundSha1&) = delete;

    void update(const char* data, size_t n);
    // Lower-case hex digest of every byte given; bytes given afterwards are ignored.
    std::string finalHex();

private:
    void queueChunk();
    void run();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    std::string chunk_;
    bool closing_ = false;
    bool finished_ = false;
    std::string digest_;
    std::thread thread_;
};

}  // namespace pellora
