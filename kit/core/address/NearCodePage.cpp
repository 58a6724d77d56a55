/*
 * Maps one read-only, executable page within kReach of a given code address. On x86-64 mapNear
 * collects free places from the process's memory map, sorts them by distance and tries them in
 * turn until one can be mapped; other builds take a page wherever the kernel puts it. The object
 * owns its mapping and unmaps it on destruction, so no code may still be running in the page by
 * then.
 */
#include "core/address/NearCodePage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "core/platform/ProcessMaps.h"

namespace pellora {

namespace {

// Subtracts the smaller from the larger, since an unsigned difference the other way round would
// wrap.
uint64_t gap(uintptr_t a, uintptr_t b) {
    return a > b ? a - b : b - a;
}

#if defined(__x86_64__)
// Maps exactly at address or returns null. The place may have been taken since the memory map was
// read, and the no-replace flag makes the kernel refuse then, where plain MAP_FIXED would
// overwrite the existing mapping.
uint8_t* mapAt(uintptr_t address, size_t size) {
#ifdef MAP_FIXED_NOREPLACE
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE;
#else
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#endif
    void* mapped = mmap(reinterpret_cast<void*>(address), size, PROT_READ | PROT_EXEC, flags, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    // Kernels that do not know the no-replace flag take the address as a mere hint.
    if (reinterpret_cast<uintptr_t>(mapped) != address) {
        munmap(mapped, size);
        return nullptr;
    }
    return static_cast<uint8_t*>(mapped);
}

// Free places for one page next to the code, nearest first: the ends of the holes between
// mappings. Holes beside the heap's top and the stack's bottom are left to their growth.
std::vector<uintptr_t> candidatePlaces(uintptr_t code, size_t size) {
    constexpr uintptr_t kLowest = 0x10000;
    constexpr uintptr_t kHighest = 0x7FFFFFFFF000;
    std::vector<uintptr_t> places;
    const std::vector<Mapping> regions = processMappings();
    uintptr_t holeStart = kLowest;
    bool afterHeap = false;
    // Runs one round more than there are regions: the last one handles the hole between the final
    // mapping and kHighest.
    for (size_t i = 0; i <= regions.size(); ++i) {
        const uintptr_t holeEnd = i < regions.size() ? regions[i].start : kHighest;
        const bool beforeStack = i < regions.size() && regions[i].stack;
        // The first test guards the subtraction from wrapping when a region starts at or below
        // holeStart. For a 0x1000-byte page, a hole from 0x20000 to 0x50000 offers 0x20000 and
        // 0x4F000.
        if (holeEnd > holeStart && holeEnd - holeStart >= size) {
            if (!afterHeap) {
                places.push_back(holeStart);
            }
            if (!beforeStack) {
                places.push_back(holeEnd - size);
            }
        }
        if (i < regions.size()) {
            holeStart = std::max(holeStart, regions[i].end);
            afterHeap = regions[i].heap;
        }
    }
    if (regions.empty()) {
        // Without a map, probe at growing distances on both sides.
        constexpr uintptr_t kStep = 16 << 20;
        // Rounds down to a page boundary; the mask relies on size being a power of two.
        const uintptr_t base = code & ~(uintptr_t(size) - 1);
        for (uintptr_t offset = kStep; offset < NearCodePage::kReach; offset += kStep) {
            places.push_back(base + offset);
            if (base > offset + kLowest) {
                places.push_back(base - offset);
            }
        }
    }
    // mapNear stops at the first place out of reach, which depends on this order.
    std::stable_sort(places.begin(), places.end(),
                     [code](uintptr_t a, uintptr_t b) { return gap(a, code) < gap(b, code); });
    return places;
}
#endif

}  // namespace

std::unique_ptr<NearCodePage> NearCodePage::mapNear(const void* code) {
    const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
#if defined(__x86_64__)
    const uintptr_t address = reinterpret_cast<uintptr_t>(code);
    for (uintptr_t place : candidatePlaces(address, size)) {
        // Both ends are checked, because above the code the far end of the page is the more
        // distant one. kReach lies 1 MiB below the 2 GiB span of a signed 32-bit displacement,
        // which leaves room for jumps that start or land a little way from the address given.
        if (gap(place, address) > kReach || gap(place + size, address) > kReach) {
            break;
        }
        if (uint8_t* mapped = mapAt(place, size)) {
            return std::unique_ptr<NearCodePage>(new NearCodePage(mapped, size));
        }
    }
    return nullptr;
#else
    // A 32-bit address space is within reach from anywhere.
    (void)code;
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    return std::unique_ptr<NearCodePage>(new NearCodePage(static_cast<uint8_t*>(mapped), size));
#endif
}

NearCodePage::~NearCodePage() {
    munmap(data_, size_);
}

bool NearCodePage::reaches(const void* code) const {
    const uintptr_t address = reinterpret_cast<uintptr_t>(code);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data_);
    return gap(begin, address) <= kReach && gap(begin + size_, address) <= kReach;
}

}  // namespace pellora
