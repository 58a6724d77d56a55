#include "transfer/FileBlockHashes.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/crypto/Hex.h"
#include "core/crypto/Md5Hash.h"
#include "core/crypto/Sha1Hash.h"
#include "core/transport/NimbException.h"
#include "core/util/StdioFile.h"
#include "transfer/StoreRequest.h"

namespace pellora {

namespace {

struct BlockDigest {
    std::string sha1;
    std::string md5;
    int size = 0;
};

// The blocks' own digests, worked out on a few threads while the file is read once; blocks are
// independent of each other, so they need no order. The blocks are read into a fixed set of
// buffers, reused, so memory stays the same whatever the file's size.
class BlockDigester {
public:
    explicit BlockDigester(unsigned threads) {
        // One buffer per thread at work, one per block waiting, one being read.
        for (unsigned i = 0; i < 2 * threads + 1; ++i) {
            free_.push_back(std::make_unique<std::string>());
        }
        for (unsigned i = 0; i < threads; ++i) {
            threads_.emplace_back([this] { work(); });
        }
    }

    ~BlockDigester() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            closing_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

    // A buffer to read the next block into; waits until one is free.
    std::unique_ptr<std::string> takeBuffer() {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [this] { return !free_.empty(); });
        std::unique_ptr<std::string> buffer = std::move(free_.back());
        free_.pop_back();
        return buffer;
    }

    void add(std::unique_ptr<std::string> block) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            queue_.emplace_back(results_.size(), std::move(block));
            results_.emplace_back();
        }
        changed_.notify_all();
    }

    // Every block's digest, in file order.
    std::vector<BlockDigest> finish() {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [this] { return done_ == results_.size(); });
        return std::move(results_);
    }

private:
    void work() {
        for (;;) {
            std::pair<size_t, std::unique_ptr<std::string>> job;
            {
                std::unique_lock<std::mutex> guard(lock_);
                changed_.wait(guard, [this] { return !queue_.empty() || closing_; });
                if (queue_.empty()) {
                    return;
                }
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            const std::string& block = *job.second;
            const auto n = static_cast<unsigned>(block.size());
            Sha1Hash sha1;
            sha1.update(block.data(), n);
            Md5Hash md5;
            md5.update(block.data(), n);
            BlockDigest digest{toHex(sha1.final()), toHex(md5.digest()), static_cast<int>(n)};
            {
                std::lock_guard<std::mutex> guard(lock_);
                results_[job.first] = std::move(digest);
                free_.push_back(std::move(job.second));
                ++done_;
            }
            changed_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<std::string>> free_;
    std::deque<std::pair<size_t, std::unique_ptr<std::string>>> queue_;
    std::vector<BlockDigest> results_;
    size_t done_ = 0;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

// Reads the next block of file into buffer (resized to what was read); 0 at the end, -1 when a
// read fails.
int readBlock(StdioFile& file, std::string& buffer, int blockSize) {
    buffer.resize(static_cast<size_t>(blockSize));
    int total = 0;
    while (total < blockSize) {
        const int n = file.read(&buffer[static_cast<size_t>(total)], blockSize - total);
        if (n <= 0) {
            break;
        }
        total += n;
    }
    if (total < blockSize && std::ferror(file.getFile()) != 0) {
        return -1;
    }
    buffer.resize(static_cast<size_t>(total));
    return total;
}

// Threads for the blocks' digests beside the reading thread, which keeps the whole-file digest.
unsigned digestThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u);
}

}  // namespace

struct FileBlockHashes::State {
    State() { document.setArray(); }

    JsonQtDocument document;
    std::string fileSha1;
};

FileBlockHashes::FileBlockHashes() = default;
FileBlockHashes::~FileBlockHashes() = default;
FileBlockHashes::FileBlockHashes(FileBlockHashes&& other) noexcept = default;
FileBlockHashes& FileBlockHashes::operator=(FileBlockHashes&& other) noexcept = default;

const FileBlockHashes::State& FileBlockHashes::emptyState() {
    // Never destroyed: tasks the module drains at exit or unload still read it.
    static const auto* empty = new State;
    return *empty;
}

FileBlockHashes FileBlockHashes::compute(const std::string& path, IProcessCallback* progress) {
    auto state = std::make_unique<State>();
    Sha1Hash whole;
    std::vector<BlockDigest> digests;
    StdioFile file(path);
    if (!file.open(kFileModeRead)) {
        throw NimbException("cannot read the file to upload: " + path);
    }
    {
        BlockDigester digester(digestThreads());
        for (;;) {
            throwIfTransferCanceled(progress);
            std::unique_ptr<std::string> block = digester.takeBuffer();
            const int n = readBlock(file, *block, kBlockSize);
            if (n < 0) {
                throw NimbException("cannot read the file to upload: " + path);
            }
            if (n == 0) {
                break;
            }
            whole.update(block->data(), static_cast<unsigned>(n));
            digester.add(std::move(block));
        }
        digests = digester.finish();
    }
    JsonQtDocument& document = state->document;
    for (const BlockDigest& digest : digests) {
        JsonQtValue block(JsonQtValue::Object);
        block.addMember("sha1", digest.sha1, document);
        block.addMember("md5", digest.md5, document);
        block.addMember("size", JsonQtValue(digest.size), document);
        document.root().pushBack(block, document);
    }
    state->fileSha1 = toHex(whole.final());

    FileBlockHashes hashes;
    hashes.state_ = std::move(state);
    return hashes;
}

const JsonQtValue& FileBlockHashes::getBlockInfos() const {
    return (state_ ? *state_ : emptyState()).document.root();
}

const std::string& FileBlockHashes::getFileSha1() const {
    return (state_ ? *state_ : emptyState()).fileSha1;
}

}  // namespace pellora
