#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/StandInService.h"

namespace pellora::test {

// The QiNiu store's block upload as the kit uses it, over HTTPS on 127.0.0.1 and 127.0.0.2 (one
// port): make-block ("POST /mkblk/SIZE", the block as body) checks the upload token and the size,
// keeps the block and answers its context, its CRC-32 and the host for the next block; make-file
// ("POST /mkfile/SIZE", the contexts joined by commas) assembles the file from those blocks and
// answers its SHA-1. A context belongs to the token its block was made with: make-file under
// another token refuses it. Faults are switched per make-block request.
class QiNiuStandIn {
public:
    enum class BlockFault {
        None,
        // The answer's crc32 is not the block's.
        WrongCrc,
        // 500 with a JSON error.
        ServerError,
        // No answer until releaseStalls (or a minute passed), the block not kept.
        Stall,
    };

    explicit QiNiuStandIn(std::string token);
    ~QiNiuStandIn();

    int port() const;
    // "https://ADDRESS:port"; 127.0.0.1 unless given.
    std::string url(const std::string& address = "127.0.0.1") const;
    // Another upload token the store accepts, as a service hands out a new one for a new upload.
    void addToken(const std::string& token);
    // The host that make-block answers name for the next block (its own 127.0.0.1 URL by default).
    void setNextHost(const std::string& hostUrl);
    // Applies to the next make-block request; those without a queued fault are answered normally.
    void queueBlockFault(BlockFault fault);
    // Blocks made so far expire: make-file refuses their contexts with 400.
    void expireBlocks();
    // The content of the last file made; none before the first.
    std::optional<std::string> lastFile() const;
    std::size_t filesMade() const;
    // make-block requests held by a Stall fault right now.
    std::size_t stallsHeld() const;
    // False when fewer than count make-block requests were held within the time-out.
    bool waitForStalls(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Lets every request held now answer (500); later Stall faults hold again.
    void releaseStalls();
    StandInService& service() { return *service_; }

private:
    StandInAnswer makeBlock(const RecordedRequest& request);
    StandInAnswer makeFile(const RecordedRequest& request);

    // The token of the request when the store knows it, else none.
    std::optional<std::string> tokenOf(const RecordedRequest& request) const;

    std::vector<std::string> tokens_;
    std::unique_ptr<StandInService> service_;
    mutable std::mutex lock_;
    std::string nextHost_;
    std::deque<BlockFault> faults_;
    std::condition_variable released_;
    mutable std::condition_variable stalled_;
    // releaseStalls so far: a held request goes on once it changes.
    unsigned long releases_ = 0;
    bool stopping_ = false;
    std::size_t stallsHeld_ = 0;
    struct Block {
        std::string token;
        std::string bytes;
    };
    std::map<std::string, Block> blocks_;
    long counter_ = 0;
    std::optional<std::string> lastFile_;
    std::size_t filesMade_ = 0;
};

}  // namespace pellora::test
