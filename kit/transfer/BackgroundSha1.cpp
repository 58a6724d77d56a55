/*
 * Hashes a stream of bytes on a second thread. update gathers bytes into chunks of 1 MiB,
 * queueChunk hands each full one over, run hashes them in the order they were queued, and finalHex
 * sends the partial last chunk, closes the queue and joins. lock_ guards queue_ and closing_;
 * chunk_ and finished_ are used without it, so update and finalHex must not run at the same time.
 */
#include "transfer/BackgroundSha1.h"

#include <algorithm>
#include <utility>

#include "core/crypto/Hex.h"
#include "core/crypto/Sha1Hash.h"

namespace pellora {

namespace {

constexpr size_t kChunk = 1024 * 1024;
constexpr size_t kMaxQueued = 8;

}  // namespace

// thread_ is the last member declared, so the lock, the queue and closing_ exist before run
// starts; declared earlier, it could touch members not yet built.
BackgroundSha1::BackgroundSha1() : thread_([this] { run(); }) {
    chunk_.reserve(kChunk);
}

BackgroundSha1::~BackgroundSha1() {
    // Joins the thread if nobody asked for the digest: destroying a joinable std::thread ends the
    // program.
    finalHex();
}

void BackgroundSha1::update(const char* data, size_t n) {
    // Nothing would take chunks off the queue any more: a late update would wait for ever.
    if (finished_) {
        return;
    }
    while (n > 0) {
        const size_t take = std::min(n, kChunk - chunk_.size());
        chunk_.append(data, take);
        data += take;
        n -= take;
        if (chunk_.size() == kChunk) {
            queueChunk();
        }
    }
}

void BackgroundSha1::queueChunk() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return queue_.size() < kMaxQueued; });
    queue_.push_back(std::move(chunk_));
    chunk_ = std::string();
    chunk_.reserve(kChunk);
    changed_.notify_all();
}

std::string BackgroundSha1::finalHex() {
    if (!finished_) {
        finished_ = true;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!chunk_.empty()) {
                queue_.push_back(std::move(chunk_));
            }
            closing_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    return digest_;
}

void BackgroundSha1::run() {
    Sha1Hash hash;
    for (;;) {
        std::string chunk;
        {
            std::unique_lock<std::mutex> guard(lock_);
            // Closing does not stop the loop by itself: chunks still queued are hashed first, and
            // it ends once the queue is empty.
            changed_.wait(guard, [this] { return !queue_.empty() || closing_; });
            if (queue_.empty()) {
                break;
            }
            chunk = std::move(queue_.front());
            queue_.pop_front();
        }
        changed_.notify_all();
        hash.update(chunk.data(), static_cast<unsigned>(chunk.size()));
    }
    // Read by finalHex only after the join.
    digest_ = toHex(hash.final());
}

}  // namespace pellora
