#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pellora {

// Makes the pages of a code range writable (and still executable, since other threads may be
// running code on them) while the guard lives; gives each page its old protection back at the
// end. The instruction cache is flushed on both sides of the change.
class CodeProtectGuard {
public:
    CodeProtectGuard(void* address, size_t length);
    ~CodeProtectGuard();

    CodeProtectGuard(const CodeProtectGuard&) = delete;
    CodeProtectGuard& operator=(const CodeProtectGuard&) = delete;

    // False when a page's protection could not be read or changed; nothing is writable then.
    bool isWritable() const { return writable_; }

private:
    struct Page {
        uintptr_t start;
        int protection;
    };

    void restore();

    uint8_t* begin_;
    uint8_t* end_;
    std::vector<Page> pages_;
    bool writable_ = false;
};

}  // namespace pellora
