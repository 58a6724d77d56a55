/*
 * Encodes through OpenSSL and decodes through a lookup table of its own. The URL-safe form is the
 * standard encoding with two characters replaced afterwards. The decoder's table holds the
 * standard alphabet alone, so '-' and '_' do not decode to 62 and 63.
 */
#include "core/crypto/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>

namespace pellora {

namespace {

// EVP_EncodeBlock counts in int: encode long inputs in pieces of whole 3-byte groups.
constexpr unsigned kEncodeChunk = 3u << 20;

// Maps a character code to its 6-bit value: 'A' to 0, 'a' to 26, '/' to 63. Codes outside the
// alphabet hold 255.
struct DecodeTable {
    uint8_t values[256];
    DecodeTable() {
        static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::fill(std::begin(values), std::end(values), uint8_t{255});
        for (int n = 0; n < 64; ++n) {
            values[static_cast<unsigned char>(kAlphabet[n])] = static_cast<uint8_t>(n);
        }
    }
};

}  // namespace

std::string base64Encode(const unsigned char* data, unsigned length) {
    std::string text;
    if (data == nullptr || length == 0) {
        return text;
    }
    // Four characters per started group of three: 4 bytes give (4 + 2) / 3 * 4 = 8. The length is
    // widened first so that the addition cannot wrap.
    const size_t encodedLength = (static_cast<size_t>(length) + 2) / 3 * 4;
    // One more byte for the terminating NUL that EVP_EncodeBlock writes.
    text.resize(encodedLength + 1);
    size_t written = 0;
    // Each piece but the last is a multiple of 3 bytes, so '=' can appear only at the very end.
    // The next piece overwrites the NUL left by the one before.
    for (unsigned done = 0; done < length;) {
        const unsigned chunk = std::min(kEncodeChunk, length - done);
        written += static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[written]),
                                                       data + done, static_cast<int>(chunk)));
        done += chunk;
    }
    text.resize(written);
    return text;
}

std::string base64Encode(const std::string& bytes) {
    return base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<unsigned>(bytes.size()));
}

std::string base64UrlEncode(const unsigned char* data, unsigned length) {
    std::string text = base64Encode(data, length);
    for (char& c : text) {
        if (c == '+') {
            c = '-';
        } else if (c == '/') {
            c = '_';
        }
    }
    return text;
}

std::string base64UrlEncode(const std::string& bytes) {
    return base64UrlEncode(reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<unsigned>(bytes.size()));
}

std::string base64Decode(const char* text, unsigned length) {
    static const DecodeTable table;
    std::string bytes;
    if (text == nullptr) {
        return bytes;
    }
    while (length > 0 && text[length - 1] == '=') {
        --length;
    }
    // An upper bound: three bytes per full group and at most two from the remainder.
    bytes.reserve(static_cast<size_t>(length) / 4 * 3 + 2);
    const auto value = [&](unsigned index) { return table.values[static_cast<unsigned char>(text[index])]; };
    unsigned n = 0;
    for (; n + 4 <= length; n += 4) {
        // "TWFu" gives 19, 22, 5, 46. The first byte is 76 | 1 = 77, 'M'; the casts drop the bits
        // above eight, so the others are 97, 'a', and 110, 'n'.
        const uint8_t a = value(n), b = value(n + 1), c = value(n + 2), d = value(n + 3);
        bytes += static_cast<char>((a << 2) | (b >> 4));
        bytes += static_cast<char>((b << 4) | (c >> 2));
        bytes += static_cast<char>((c << 6) | d);
    }
    const unsigned rest = length - n;
    // Two leftover characters carry one byte and three carry two. A single one holds just 6 bits
    // and is ignored.
    if (rest >= 2) {
        const uint8_t a = value(n), b = value(n + 1);
        bytes += static_cast<char>((a << 2) | (b >> 4));
        if (rest == 3) {
            const uint8_t c = value(n + 2);
            bytes += static_cast<char>((b << 4) | (c >> 2));
        }
    }
    return bytes;
}

std::string base64Decode(const std::string& text) {
    return base64Decode(text.data(), static_cast<unsigned>(text.size()));
}

}  // namespace pellora
