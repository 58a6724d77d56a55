/*
 * Opens the pages of a code range for writing for the guard's lifetime. The constructor walks the
 * range page by page, looks up each page's protection and records it once the change has
 * succeeded. restore() works from that record, so it serves both a half-finished constructor and
 * the destructor.
 */
#include "core/address/CodeProtectGuard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <optional>

#include "core/platform/ProcessMaps.h"

namespace pellora {

namespace {

uintptr_t pageSize() {
    return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
}

// The protection of the mapping holding address; -1 when unmapped.
int currentProtection(uintptr_t address) {
    const std::optional<Mapping> mapping = mappingOf(reinterpret_cast<const void*>(address));
    return mapping ? mapping->protection : -1;
}

}  // namespace

CodeProtectGuard::CodeProtectGuard(void* address, size_t length)
    : begin_(static_cast<uint8_t*>(address)), end_(static_cast<uint8_t*>(address) + length) {
    if (!address || length == 0) {
        return;
    }
    __builtin___clear_cache(reinterpret_cast<char*>(begin_), reinterpret_cast<char*>(end_));
    const uintptr_t size = pageSize();
    const uintptr_t first = reinterpret_cast<uintptr_t>(begin_) & ~(size - 1);
    // The last page is found from the last byte, since end_ lies one past it. With 4096-byte
    // pages, 5 bytes at 0x1ffe touch pages 0x1000 and 0x2000.
    const uintptr_t last = (reinterpret_cast<uintptr_t>(end_) - 1) & ~(size - 1);
    for (uintptr_t page = first; page <= last; page += size) {
        const int protection = currentProtection(page);
        if (protection < 0) {
            // Pages already opened get their old protection back, so failure leaves no page half
            // done.
            restore();
            return;
        }
        if (mprotect(reinterpret_cast<void*>(page), size, protection | PROT_READ | PROT_WRITE | PROT_EXEC) !=
            0) {
            restore();
            return;
        }
        pages_.push_back(Page{page, protection});
    }
    writable_ = true;
}

CodeProtectGuard::~CodeProtectGuard() {
    restore();
}

void CodeProtectGuard::restore() {
    if (!pages_.empty()) {
        __builtin___clear_cache(reinterpret_cast<char*>(begin_), reinterpret_cast<char*>(end_));
    }
    const uintptr_t size = pageSize();
    for (const Page& page : pages_) {
        mprotect(reinterpret_cast<void*>(page.start), size, page.protection);
    }
    pages_.clear();
    writable_ = false;
}

}  // namespace pellora
