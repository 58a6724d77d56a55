#include "core/util/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace pellora {

namespace {
constexpr size_t kOutputStep = 65536;
constexpr int kGzipOnlyWindowBits = 31;  // 15 + 16: gzip header and trailer, no zlib wrapper
}  // namespace

std::string gunzip(const std::string& compressed) {
    z_stream stream{};
    if (inflateInit2(&stream, kGzipOnlyWindowBits) != Z_OK) {
        return std::string();
    }
    const char* nextInput = compressed.data();
    size_t remaining = compressed.size();
    std::string out;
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
        const size_t used = out.size();
        out.resize(used + kOutputStep);
        stream.next_out = reinterpret_cast<Bytef*>(&out[used]);
        stream.avail_out = static_cast<uInt>(kOutputStep);
        result = inflate(&stream, Z_NO_FLUSH);
        out.resize(used + kOutputStep - stream.avail_out);
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR ||
            result == Z_STREAM_ERROR) {
            inflateEnd(&stream);
            return std::string();
        }
    } while (result != Z_STREAM_END && (stream.avail_out == 0 || (stream.avail_in == 0 && remaining > 0)));
    inflateEnd(&stream);
    return out;
}

}  // namespace pellora
