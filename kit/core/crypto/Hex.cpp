/*
 * Turns bytes into hex text through a digit table; the string overload forwards to the pointer
 * one.
 */
#include "core/crypto/Hex.h"

namespace pellora {

std::string toHex(const unsigned char* data, unsigned length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    if (data == nullptr || length == 0) {
        return text;
    }
    text.reserve(static_cast<size_t>(length) * 2);
    for (unsigned i = 0; i < length; ++i) {
        // The high half comes first: 0xA5 gives 'a', then '5'.
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 0x0F];
    }
    return text;
}

std::string toHex(const std::string& bytes) {
    return toHex(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
}

}  // namespace pellora
