#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pellora {

// One page of executable memory mapped close enough to a piece of code that a 32-bit relative
// jump reaches it from there and back. It is read-only and executable; writers make it writable
// for a moment with CodeProtectGuard. Unmapped when the object goes.
class NearCodePage {
public:
    // Largest distance between the page and the code it serves.
    static constexpr uint64_t kReach = 0x7FF00000;

    // Null when no free page within reach could be mapped.
    static std::unique_ptr<NearCodePage> mapNear(const void* code);

    ~NearCodePage();
    NearCodePage(const NearCodePage&) = delete;
    NearCodePage& operator=(const NearCodePage&) = delete;

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

    // Whether every byte of the page lies within reach of code.
    bool reaches(const void* code) const;

private:
    NearCodePage(uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t* data_;
    size_t size_;
};

}  // namespace pellora
