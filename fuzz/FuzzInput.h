#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pellora::fuzz {

// The bytes of one fuzz input, taken from the front piece by piece.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : text_(reinterpret_cast<const char*>(data), size) {}

    bool empty() const { return position_ >= text_.size(); }

    // The next byte, 0 past the end.
    std::uint8_t takeByte() { return empty() ? 0 : static_cast<std::uint8_t>(text_[position_++]); }

    // Up to count bytes.
    std::string take(std::size_t count) {
        const std::string piece = text_.substr(position_, count);
        position_ += piece.size();
        return piece;
    }

    // The text up to the next '\n' (not included), or everything left.
    std::string takeLine() {
        const std::size_t end = text_.find('\n', position_);
        if (end == std::string::npos) {
            return takeRest();
        }
        std::string line = text_.substr(position_, end - position_);
        position_ = end + 1;
        return line;
    }

    std::string takeRest() {
        std::string rest = position_ < text_.size() ? text_.substr(position_) : std::string();
        position_ = text_.size();
        return rest;
    }

private:
    std::string text_;
    std::size_t position_ = 0;
};

// A broken property: report it and abort, so libFuzzer keeps the input as a crash.
inline void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

}  // namespace pellora::fuzz
