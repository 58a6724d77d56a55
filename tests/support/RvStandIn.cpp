#include "support/RvStandIn.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <zlib.h>

#include <cstdint>

namespace pellora::test {

namespace {

// The checksum is compared as signed decimal text: a CRC of 0xFFFFFFFF reads "-1", and an empty
// body gives "0".
int32_t signedCrcOf(const std::string& data) {
    const unsigned long crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()),
                                    static_cast<uInt>(data.size()));
    return static_cast<int32_t>(static_cast<uint32_t>(crc));
}

StandInAnswer error(int status, const std::string& stat) {
    return StandInAnswer::json("{\"stat\":\"" + stat + "\"}", status);
}

}  // namespace

RvStandIn::RvStandIn() : service_(std::make_unique<StandInService>()) {
    service_->route(
        "POST", "/rv/upload_block_chunk",
        [this](const RecordedRequest& request) { return uploadChunk(request); },
        StandInService::Auth::Unsigned);
}

std::string RvStandIn::nodeUrl() const {
    return service_->url() + "/rv";
}

void RvStandIn::queueChunkFault(ChunkFault fault) {
    std::lock_guard<std::mutex> guard(lock_);
    faults_.push_back(fault);
}

std::vector<RvStandIn::Chunk> RvStandIn::chunks() const {
    std::lock_guard<std::mutex> guard(lock_);
    return chunks_;
}

StandInAnswer RvStandIn::uploadChunk(const RecordedRequest& request) {
    if (request.queryValue("chunk_pos") != "0") {
        return error(400, "BAD_POSITION");
    }
    if (request.queryValue("body_sum") != std::to_string(signedCrcOf(request.body))) {
        return error(400, "BAD_CHECKSUM");
    }
    // A request refused above leaves the queue alone, so a queued fault waits for the next chunk
    // that passes both checks.
    std::lock_guard<std::mutex> guard(lock_);
    ChunkFault fault = ChunkFault::None;
    if (!faults_.empty()) {
        fault = faults_.front();
        faults_.pop_front();
    }
    if (fault == ChunkFault::ServerError) {
        return error(500, "STORE_ERROR");
    }
    const std::string blockMeta = request.queryValue("block_meta");
    if (fault == ChunkFault::NotCompleted) {
        // A 10-byte body is answered with next_pos 10 and one byte left, and is not recorded.
        return StandInAnswer::json(
            "{\"stat\":\"BLOCK_UPLOADING\",\"next_pos\":" + std::to_string(request.body.size()) +
            ",\"left_bytes\":1,\"upload_id\":\"u1\"}");
    }
    chunks_.push_back({request.queryValue("file_meta"), blockMeta, request.body});
    QJsonObject answer;
    answer["stat"] = "BLOCK_COMPLETED";
    answer["commit_meta"] = QString::fromStdString("commit:" + blockMeta);
    return StandInAnswer::json(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString());
}

}  // namespace pellora::test
