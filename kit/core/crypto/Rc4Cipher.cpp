/*
 * Decrypts or encrypts a byte stream with RC4. The constructor turns the hex text into key bytes
 * and mixes them into the 256-entry permutation; crypt() then draws one keystream byte per data
 * byte. The permutation and both indices live on between calls, so consecutive calls continue one
 * keystream, and starting a message over takes a new object with the same key.
 */
#include "core/crypto/Rc4Cipher.h"

#include <utility>
#include <vector>

namespace pellora {

namespace {

// Hex digits in either case; other characters are taken as they fall, not rejected.
int nibbleOf(unsigned char c) {
    if (c <= 0x40) {
        return c - 48;
    }
    if (c <= 0x60) {
        return c - 55;
    }
    return c - 87;
}

}  // namespace

Rc4Cipher::Rc4Cipher(const std::string& hexKey) {
    std::vector<uint8_t> key;
    key.reserve(hexKey.size() / 2);
    for (size_t k = 0; k + 1 < hexKey.size(); k += 2) {
        const int high = nibbleOf(static_cast<unsigned char>(hexKey[k]));
        const int low = nibbleOf(static_cast<unsigned char>(hexKey[k + 1]));
        // "1F" gives 1 * 16 + 15 = 31; 'f' and 'F' both map to 15.
        key.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    for (int n = 0; n < 256; ++n) {
        state_[n] = static_cast<uint8_t>(n);
    }
    if (key.empty()) {
        return;
    }
    uint8_t j = 0;
    for (int n = 0; n < 256; ++n) {
        j = static_cast<uint8_t>(j + state_[n] + key[static_cast<size_t>(n) % key.size()]);
        std::swap(state_[n], state_[j]);
    }
}

void Rc4Cipher::crypt(const char* input, int inputOffset, int length, char* output, int outputOffset) {
    if (input == nullptr || output == nullptr || length <= 0) {
        return;
    }
    const char* in = input + inputOffset;
    char* out = output + outputOffset;
    for (int n = 0; n < length; ++n) {
        // The narrowing to uint8_t is the modulo 256 that keeps the indices inside state_.
        i_ = static_cast<uint8_t>(i_ + 1);
        j_ = static_cast<uint8_t>(j_ + state_[i_]);
        std::swap(state_[i_], state_[j_]);
        const uint8_t keyByte = state_[static_cast<uint8_t>(state_[i_] + state_[j_])];
        out[n] = static_cast<char>(static_cast<uint8_t>(in[n]) ^ keyByte);
    }
}

}  // namespace pellora
