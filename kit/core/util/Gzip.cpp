/*
 * Inflates a gzip body held in memory, growing the output by at most 64 KiB a pass and checking
 * its size after each one. The zlib state lives in a scope object, so every return path frees it.
 * A result that is neither the end of the stream nor a failure just ends the loop once input runs
 * out, which is how a truncated body still yields its bytes.
 */
#include "core/util/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace pellora {

namespace {

constexpr size_t kOutputStep = 65536;
constexpr int kGzipOnlyWindowBits = 31;  // 15 + 16: gzip header and trailer, no zlib wrapper

class InflateStream {
public:
    InflateStream() { ok_ = inflateInit2(&stream_, kGzipOnlyWindowBits) == Z_OK; }
    // inflateEnd may only follow a successful inflateInit2, hence the flag.
    ~InflateStream() {
        if (ok_) {
            inflateEnd(&stream_);
        }
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    bool ok() const { return ok_; }
    z_stream& get() { return stream_; }

private:
    z_stream stream_{};
    bool ok_ = false;
};

// Z_BUF_ERROR is left out on purpose: it only says that no progress was possible, as at the end of
// a truncated stream.
bool isFailure(int result) {
    return result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR ||
           result == Z_STREAM_ERROR;
}

}  // namespace

GunzipResult gunzip(const std::string& compressed, std::size_t limit, std::string& out) {
    out.clear();
    InflateStream inflater;
    if (!inflater.ok()) {
        return GunzipResult::kCorrupt;
    }
    z_stream& stream = inflater.get();
    const char* nextInput = compressed.data();
    size_t remaining = compressed.size();
    int result = Z_OK;
    do {
        // zlib counts input in 32-bit units: feed larger bodies piecewise.
        if (stream.avail_in == 0 && remaining > 0) {
            const size_t chunk = std::min<size_t>(remaining, UINT_MAX);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(nextInput));
            stream.avail_in = static_cast<uInt>(chunk);
            nextInput += chunk;
            remaining -= chunk;
        }
        // One byte beyond the limit is room enough to tell that the limit is exceeded.
        const size_t used = out.size();
        // Cannot wrap: a pass that went over the limit has already returned. With limit 10 and
        // nothing written, step is 11, and an 11th byte proves the excess.
        const size_t room = limit - used;
        const size_t step = room < kOutputStep ? room + 1 : kOutputStep;
        out.resize(used + step);
        stream.next_out = reinterpret_cast<Bytef*>(&out[used]);
        stream.avail_out = static_cast<uInt>(step);
        result = inflate(&stream, Z_NO_FLUSH);
        // Cuts off the part of the step that inflate left unfilled, so size() counts real bytes
        // only.
        out.resize(used + step - stream.avail_out);
        if (isFailure(result)) {
            out.clear();
            return GunzipResult::kCorrupt;
        }
        if (out.size() > limit) {
            out.clear();
            out.shrink_to_fit();
            return GunzipResult::kTooLarge;
        }
    } while (result != Z_STREAM_END && (stream.avail_out == 0 || (stream.avail_in == 0 && remaining > 0)));
    return GunzipResult::kOk;
}

}  // namespace pellora
