#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/StandInService.h"

namespace pellora::test {

// The RV store's chunk upload as the kit uses it, over HTTPS on 127.0.0.1: "POST
// /rv/upload_block_chunk" with chunk_pos, body_sum (CRC-32 of the body as a signed int), file_meta
// and block_meta; a whole block at position 0 completes it and is answered with its commit meta
// "commit:" + block meta. Faults are switched per chunk request.
class RvStandIn {
public:
    enum class ChunkFault {
        None,
        // A stat other than the completion word.
        NotCompleted,
        // 500 with a JSON error.
        ServerError,
    };

    struct Chunk {
        std::string fileMeta;   // decoded
        std::string blockMeta;  // decoded
        std::string body;       // as received: enciphered
    };

    RvStandIn();

    // "https://127.0.0.1:port/rv".
    std::string nodeUrl() const;
    void queueChunkFault(ChunkFault fault);
    // The chunks the store accepted, in order.
    std::vector<Chunk> chunks() const;
    StandInService& service() { return *service_; }

private:
    StandInAnswer uploadChunk(const RecordedRequest& request);

    std::unique_ptr<StandInService> service_;
    mutable std::mutex lock_;
    std::deque<ChunkFault> faults_;
    std::vector<Chunk> chunks_;
};

}  // namespace pellora::test
