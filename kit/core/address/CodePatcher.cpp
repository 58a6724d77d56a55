#include "core/address/CodePatcher.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/address/CodeProtectGuard.h"
#include "core/address/InstructionCopier.h"

namespace pellora {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Slot layout.
constexpr size_t kCodeCapacity = 64;
constexpr size_t kRelayOffset = 64;
constexpr size_t kSavedOffset = 80;
constexpr size_t kCodeLengthOffset = kTrampolineSize - 2;
constexpr size_t kPatchLengthOffset = kTrampolineSize - 1;
constexpr size_t kJumpLength = 5;
constexpr uint8_t kJumpRel32 = 0xE9;
constexpr uint8_t kInt3 = 0xCC;

static_assert(kSavedOffset + kMaxPatchLength <= kCodeLengthOffset, "saved bytes overlap the slot's lengths");

int32_t readInt32(const uint8_t* at) {
    int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

const uint8_t* rel32Target(const uint8_t* jump) {
    return jump + kJumpLength + readInt32(jump + 1);
}

bool rel32Reaches(const uint8_t* from, const void* to) {
    const int64_t distance = static_cast<int64_t>(reinterpret_cast<uintptr_t>(to) -
                                                  reinterpret_cast<uintptr_t>(from + kJumpLength));
    return distance >= INT32_MIN && distance <= INT32_MAX;
}

// Copies bytes with plain stores the sanitizers do not track: their shadow memory need not cover
// another library's code.
__attribute__((no_sanitize("address", "thread", "undefined"))) void copyCodeBytes(uint8_t* at,
                                                                                  const uint8_t* bytes,
                                                                                  size_t length) {
    volatile uint8_t* target = at;
    for (size_t i = 0; i < length; ++i) {
        target[i] = bytes[i];
    }
    __asm__ __volatile__("" ::: "memory");
}

// Stores bytes over live code. The bytes a thread entering at `at` would read as the first
// instruction go in one atomic store when they share an aligned word; the rest goes after them
// when a jump is being written (headFirst) and before them when original code comes back.
__attribute__((no_sanitize("address", "thread", "undefined"))) void storeCode(uint8_t* at,
                                                                              const uint8_t* bytes,
                                                                              size_t length, bool headFirst) {
#if defined(__x86_64__)
    const uintptr_t address = reinterpret_cast<uintptr_t>(at);
    const uintptr_t wordStart = address & ~uintptr_t(7);
    if (address + kJumpLength <= wordStart + 8) {
        const size_t headCount = std::min<size_t>(length, wordStart + 8 - address);
        auto* word = reinterpret_cast<uint64_t*>(wordStart);
        uint64_t value = *static_cast<volatile uint64_t*>(word);
        std::memcpy(reinterpret_cast<uint8_t*>(&value) + (address - wordStart), bytes, headCount);
        if (!headFirst) {
            copyCodeBytes(at + headCount, bytes + headCount, length - headCount);
        }
        // xchg: one locked, serialising 8-byte store.
        __asm__ __volatile__("xchgq %0, %1" : "+r"(value), "+m"(*word) : : "memory");
        if (headFirst) {
            copyCodeBytes(at + headCount, bytes + headCount, length - headCount);
        }
        return;
    }
#else
    (void)headFirst;
#endif
    copyCodeBytes(at + 1, bytes + 1, length - 1);
    copyCodeBytes(at, bytes, 1);
}

}  // namespace

const uint8_t* resolveJumpChain(const void* code, bool followRelative) {
    const uint8_t* current = static_cast<const uint8_t*>(code);
    for (int hop = 0; current && hop < 8; ++hop) {
        const uint8_t* at = current;
        if (at[0] == 0xF3 && at[1] == 0x0F && at[2] == 0x1E && (at[3] == 0xFA || at[3] == 0xFB)) {
            at += 4;  // endbr64, endbr32
        }
        if (at[0] == 0xF2) {
            ++at;  // bnd
        }
        if (at[0] == 0xFF && at[1] == 0x25) {
#if defined(__x86_64__)
            const uint8_t* slot = at + 6 + readInt32(at + 2);
#else
            const uint8_t* slot = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(readInt32(at + 2)));
#endif
            std::memcpy(&current, slot, sizeof current);
            continue;
        }
        if (followRelative && at[0] == kJumpRel32) {
            current = rel32Target(at);
            continue;
        }
        break;
    }
    return current;
}

bool writeJump(uint8_t* at, const void* to, size_t length) {
    if (!at || length < kJumpLength || length > kMaxPatchLength || !rel32Reaches(at, to)) {
        return false;
    }
    uint8_t bytes[kMaxPatchLength];
    std::memset(bytes, kInt3, sizeof bytes);
    bytes[0] = kJumpRel32;
    const int32_t displacement =
        static_cast<int32_t>(reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(at + kJumpLength));
    std::memcpy(bytes + 1, &displacement, sizeof displacement);
    storeCode(at, bytes, length, true);
    return true;
}

DetourResult installDetour(uint8_t* trampoline, void* target, const void* detour) {
    if (!trampoline || !target || !detour) {
        return DetourResult::kInvalidArgument;
    }
    // A function that already starts with a rel32 jump (patched by someone else) is patched at its
    // entry: the moved jump keeps leading where it led.
    uint8_t* real = const_cast<uint8_t*>(resolveJumpChain(target, false));
    const uint8_t* detourCode = resolveJumpChain(detour, false);

    // Whole instructions until the jump fits; one that leaves the function ends the count.
    size_t length = 0;
    for (const uint8_t* at = real; length < kMinPatchLength;) {
        InstructionInfo info;
        const uint8_t* next = copyInstruction(nullptr, at, &info);
        if (!next) {
            return DetourResult::kUnknownInstruction;
        }
        length += info.sourceLength;
        at = next;
        if (info.endsFlow) {
            break;
        }
    }
    if (length < kMinPatchLength) {
        return DetourResult::kTooShort;
    }
    if (length > kMaxPatchLength) {
        return DetourResult::kTooLong;
    }

    uint8_t* relay = trampoline + kRelayOffset;
    if (!rel32Reaches(real, relay)) {
        return DetourResult::kOutOfReach;
    }
    CodeProtectGuard trampolineGuard(trampoline, kTrampolineSize);
    if (!trampolineGuard.isWritable()) {
        return DetourResult::kProtectFailed;
    }
    trampoline[kPatchLengthOffset] = 0;  // no patch until the slot is complete

    size_t codeLength = 0;
    for (const uint8_t* at = real; at < real + length;) {
        // A widened branch grows by at most four bytes.
        if (codeLength + (real + length - at) + 4 + kJumpLength > kCodeCapacity) {
            return DetourResult::kTooLong;
        }
        InstructionInfo info;
        const uint8_t* next = copyInstruction(trampoline + codeLength, at, &info);
        if (!next) {
            return DetourResult::kOutOfReach;
        }
        // The patch overwrites those bytes: a branch there would land inside the jump.
        if (info.target && info.target >= real && info.target < real + length) {
            return DetourResult::kBranchIntoPatch;
        }
        codeLength += info.copyLength;
        at = next;
    }
    if (!writeJump(trampoline + codeLength, real + length, kJumpLength)) {
        return DetourResult::kOutOfReach;
    }
#if defined(__x86_64__)
    // jmp [rip+0] followed by the detour's address: reaches anywhere.
    const uint8_t relayJump[6] = {0xFF, 0x25, 0, 0, 0, 0};
    std::memcpy(relay, relayJump, sizeof relayJump);
    std::memcpy(relay + sizeof relayJump, &detourCode, sizeof detourCode);
#else
    writeJump(relay, detourCode, kJumpLength);
#endif
    std::memcpy(trampoline + kSavedOffset, real, length);
    trampoline[kCodeLengthOffset] = static_cast<uint8_t>(codeLength);

    CodeProtectGuard realGuard(real, length);
    if (!realGuard.isWritable()) {
        return DetourResult::kProtectFailed;
    }
    trampoline[kPatchLengthOffset] = static_cast<uint8_t>(length);
    if (!writeJump(real, relay, length)) {
        trampoline[kPatchLengthOffset] = 0;
        return DetourResult::kOutOfReach;
    }
    return DetourResult::kOk;
}

DetourResult removeDetour(uint8_t* trampoline, const void* detour) {
    if (!trampoline || !detour) {
        return DetourResult::kInvalidArgument;
    }
    const size_t length = trampoline[kPatchLengthOffset];
    const size_t codeLength = trampoline[kCodeLengthOffset];
    if (length == 0 || length > kMaxPatchLength || codeLength + kJumpLength > kCodeCapacity ||
        trampoline[codeLength] != kJumpRel32) {
        return DetourResult::kInvalidHandle;
    }
    uint8_t* real = const_cast<uint8_t*>(rel32Target(trampoline + codeLength)) - length;
    if (real[0] != kJumpRel32) {
        return DetourResult::kInvalidBlock;
    }
    const uint8_t* relay = trampoline + kRelayOffset;
    if (rel32Target(real) != relay || resolveJumpChain(relay, true) != resolveJumpChain(detour, true)) {
        return DetourResult::kInvalidAccess;
    }
    const uint8_t* saved = trampoline + kSavedOffset;
    size_t covered = 0;
    while (covered < length) {
        const size_t next = instructionLength(saved + covered);
        if (next == 0) {
            break;
        }
        covered += next;
    }
    if (covered != length) {
        return DetourResult::kInvalidData;
    }
    CodeProtectGuard realGuard(real, length);
    if (!realGuard.isWritable()) {
        return DetourResult::kProtectFailed;
    }
    storeCode(real, saved, length, false);
    return DetourResult::kOk;
}

#else

const uint8_t* resolveJumpChain(const void* code, bool) {
    return static_cast<const uint8_t*>(code);
}

bool writeJump(uint8_t*, const void*, size_t) {
    return false;
}

DetourResult installDetour(uint8_t*, void*, const void*) {
    return DetourResult::kUnsupportedCpu;
}

DetourResult removeDetour(uint8_t*, const void*) {
    return DetourResult::kUnsupportedCpu;
}

#endif

}  // namespace pellora
