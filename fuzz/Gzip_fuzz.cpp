// Inflation of gzip bodies held in memory. The first byte picks the mode: even, the rest is
// inflated as it is under a small limit; odd, the rest is compressed with zlib and must inflate to itself,
// and cut short at a point the second byte picks, to a beginning of itself.

#include "FuzzInput.h"
#include "GzipWriter.h"
#include "core/util/Gzip.h"

#include <string>

namespace {

// The limit answers are read with by default; no input here comes near it.
constexpr std::size_t kDefaultLimit = 64u << 20;

std::string inflateBody(const std::string& compressed) {
    std::string out;
    pellora::gunzip(compressed, kDefaultLimit, out);
    return out;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using pellora::fuzz::require;
    pellora::fuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.takeByte();
    if (mode % 2 == 0) {
        // A small limit the second byte picks: never more inflated bytes than it, nothing at all
        // unless the body inflated within it.
        const std::size_t limit = std::size_t{input.takeByte()} * 64;
        std::string out;
        const pellora::GunzipResult result = pellora::gunzip(input.takeRest(), limit, out);
        require(out.size() <= limit, "an inflated body stays within its limit");
        require(result == pellora::GunzipResult::kOk || out.empty(), "a refused body leaves nothing");
        return 0;
    }
    const std::uint8_t cut = input.takeByte();
    const std::string plain = input.takeRest();
    const std::string compressed = pellora::fuzz::gzipCompress(plain, (mode >> 1) % 10);
    require(inflateBody(compressed) == plain, "a whole gzip member inflates to what was compressed");
    const std::string head = compressed.substr(0, compressed.size() * cut / 256);
    require(startsWith(plain, inflateBody(head)), "a member cut short inflates to a beginning of it");
    return 0;
}
