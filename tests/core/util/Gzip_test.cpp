/*
 * Inflates streams made by zlib's deflate and compares both the answer and the output with what
 * went in. Several sizes and limits sit at or just past 65536, the output step, because work done
 * in steps tends to go wrong at their ends. The output string holds "stale" before each gunzip
 * call, which shows that it is replaced on success and failure alike. A stream cut short still
 * counts as kOk with what could be inflated, while a damaged one or one over the limit leaves the
 * output empty.
 */
#include "core/util/Gzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace pellora {
namespace {

// Compresses with zlib's own writer; window bits 31 give the gzip wrapper, 15 the zlib wrapper.
std::string deflateWith(const std::string& data, int windowBits) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound depends on the stream's settings, so it is asked after deflateInit2. With that
    // much room a single deflate call with Z_FINISH can end the stream.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string gzip(const std::string& data) {
    return deflateWith(data, 31);
}

std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

std::string wordText(size_t size) {
    static const char* const kWords[] = {"alpha ", "beta ", "gamma ", "delta\n", "epsilon "};
    std::mt19937 generator(7);
    std::string text;
    while (text.size() < size) {
        text += kWords[generator() % 5];
    }
    // The last word may overshoot the size, so the text is cut to it, if need be inside a word.
    text.resize(size);
    return text;
}

constexpr size_t kNoLimit = SIZE_MAX;

// The inflated text; "" when gunzip does not answer kOk.
std::string inflated(const std::string& compressed, size_t limit = kNoLimit) {
    std::string out = "stale";
    return gunzip(compressed, limit, out) == GunzipResult::kOk ? out : std::string();
}

TEST(GzipTest, RoundTripsBodiesOfEverySize) {
    const std::string bodies[] = {
        "",
        "hello, world",
        randomBytes(65536, 1),              // exactly one output step
        randomBytes(300000, 2),             // incompressible, several steps
        std::string(3 * 1024 * 1024, 'a'),  // small input, output far larger than one step
        wordText(500000),
    };
    for (const std::string& body : bodies) {
        const std::string decoded = inflated(gzip(body));
        EXPECT_EQ(decoded.size(), body.size());
        EXPECT_TRUE(decoded == body) << "body of " << body.size() << " bytes";
    }
}

TEST(GzipTest, TheInflatedFormStaysWithinTheLimit) {
    struct Case {
        size_t bodySize;
        size_t limit;
        GunzipResult expected;
    };
    const Case cases[] = {
        {1000, 1000, GunzipResult::kOk},
        {1000, 999, GunzipResult::kTooLarge},
        {65536, 65536, GunzipResult::kOk},  // the limit at an output step's end
        {65537, 65536, GunzipResult::kTooLarge},
        {200000, 131072, GunzipResult::kTooLarge},
        {1, 0, GunzipResult::kTooLarge},
        {0, 0, GunzipResult::kOk},
        // 32 MiB of zeros from about 32 KiB of input, stopped at 1 MiB.
        {32u << 20, 1u << 20, GunzipResult::kTooLarge},
    };
    for (const Case& c : cases) {
        const std::string body(c.bodySize, '\0');
        std::string out = "stale";
        EXPECT_EQ(gunzip(gzip(body), c.limit, out), c.expected) << c.bodySize << " / " << c.limit;
        // Over the limit nothing is handed out, not even the part that fits: 1000 bytes against a
        // limit of 999 leave out empty.
        EXPECT_EQ(out.size(), c.expected == GunzipResult::kOk ? c.bodySize : 0u) << c.bodySize;
    }
}

TEST(GzipTest, TruncatedStreamYieldsThePrefixInflatedSoFar) {
    const std::string body = wordText(400000);
    const std::string compressed = gzip(body);
    // Half the stream lacks the trailer too, so there is no checksum to compare. A non-empty
    // result also proves the answer kOk, since inflated turns other answers into "".
    const std::string decoded = inflated(compressed.substr(0, compressed.size() / 2));
    EXPECT_FALSE(decoded.empty());
    EXPECT_LT(decoded.size(), body.size());
    EXPECT_EQ(decoded, body.substr(0, decoded.size()));
}

TEST(GzipTest, RejectsWhatIsNotAnIntactGzipStream) {
    const std::string body = wordText(20000);
    std::string badTrailer = gzip(body);
    // A gzip stream ends in four bytes of CRC-32 and four of length, so size - 8 to size - 5 hold
    // the checksum.
    badTrailer[badTrailer.size() - 6] ^= 0x01;  // inside the CRC-32 of the trailer
    std::string badHeader = gzip(body);
    badHeader[0] = 0x00;

    for (const std::string& data : {std::string(), std::string("this is plain text, not gzip"),
                                    randomBytes(1000, 3), badTrailer, badHeader,
                                    // Only the gzip wrapper is accepted, not the zlib one.
                                    deflateWith(body, 15)}) {
        std::string out = "stale";
        const GunzipResult result = gunzip(data, kNoLimit, out);
        // Empty input is kOk, unlike the other rows. With badTrailer the whole body inflates
        // before the checksum fails, and out must still end up empty.
        EXPECT_EQ(result, data.empty() ? GunzipResult::kOk : GunzipResult::kCorrupt) << data.size();
        EXPECT_EQ(out, "");
    }
}

}  // namespace
}  // namespace pellora
