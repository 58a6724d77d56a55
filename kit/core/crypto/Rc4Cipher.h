#pragma once

#include <cstdint>
#include <string>

namespace pellora {

// RC4 keyed from a hex text (the key the storage service hands out). Written out here because
// OpenSSL 3 keeps RC4 only in its legacy provider.
class Rc4Cipher {
public:
    // Two characters make one key byte; an odd last character is ignored. A key of no bytes leaves
    // the state unkeyed (identity permutation).
    explicit Rc4Cipher(const std::string& hexKey);

    // XORs the next length keystream bytes over input[inputOffset...] into output[outputOffset...];
    // input and output may be the same buffer.
    void crypt(const char* input, int inputOffset, int length, char* output, int outputOffset);

private:
    uint8_t state_[256];
    uint8_t i_ = 0;
    uint8_t j_ = 0;
};

}  // namespace pellora
