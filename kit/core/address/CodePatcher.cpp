#include "core/address/CodePatcher.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/address/CodeProtectGuard.h"
#include "core/address/InstructionCopier.h"

namespace pellora {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Slot layout. The relay is one indirect jump (FF 25) through the aligned word at its offset 8,
// so pointing it elsewhere is one atomic store.
constexpr size_t kCodeCapacity = 64;
constexpr size_t kRelayOffset = 64;
constexpr size_t kRelayTargetOffset = kRelayOffset + 8;
constexpr size_t kSavedOffset = 80;
constexpr size_t kCodeLengthOffset = kTrampolineSize - 2;
constexpr size_t kPatchLengthOffset = kTrampolineSize - 1;
constexpr size_t kJumpLength = 5;
constexpr uint8_t kJumpRel32 = 0xE9;
constexpr uint8_t kInt3 = 0xCC;

static_assert(kSavedOffset + kMaxPatchLength <= kCodeLengthOffset, "saved bytes overlap the slot's lengths");
static_assert(kRelayTargetOffset % 8 == 0 && kRelayTargetOffset + 8 <= kSavedOffset,
              "relay target misplaced");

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

__attribute__((no_sanitize("address", "thread", "undefined"))) bool sameCodeBytes(const uint8_t* at,
                                                                                  const uint8_t* bytes,
                                                                                  size_t length) {
    const volatile uint8_t* code = at;
    for (size_t i = 0; i < length; ++i) {
        if (code[i] != bytes[i]) {
            return false;
        }
    }
    return true;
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

namespace {

// A filled trampoline read back: the patched function, and where each moved instruction begins
// there and in the trampoline.
struct MovedCode {
    uint8_t* trampoline = nullptr;
    uint8_t* function = nullptr;
    size_t length = 0;      // bytes the patch covers in the function
    size_t codeLength = 0;  // moved code in the trampoline, without the jump back
    size_t count = 0;
    uint8_t functionOffsets[kMaxPatchLength] = {};
    uint8_t trampolineOffsets[kMaxPatchLength] = {};
};

DetourResult readMovedCode(uint8_t* trampoline, MovedCode& out) {
    out.trampoline = trampoline;
    out.length = trampoline[kPatchLengthOffset];
    out.codeLength = trampoline[kCodeLengthOffset];
    if (out.length < kMinPatchLength || out.length > kMaxPatchLength ||
        out.codeLength + kJumpLength > kCodeCapacity || trampoline[out.codeLength] != kJumpRel32) {
        return DetourResult::kInvalidHandle;
    }
    out.function = const_cast<uint8_t*>(rel32Target(trampoline + out.codeLength)) - out.length;
    // The original and the moved code side by side, one instruction at a time.
    const uint8_t* saved = trampoline + kSavedOffset;
    size_t original = 0;
    size_t moved = 0;
    while (original < out.length && moved < out.codeLength) {
        const size_t originalLength = instructionLength(saved + original);
        const size_t movedLength = instructionLength(trampoline + moved);
        if (originalLength == 0 || movedLength == 0) {
            break;
        }
        out.functionOffsets[out.count] = static_cast<uint8_t>(original);
        out.trampolineOffsets[out.count] = static_cast<uint8_t>(moved);
        ++out.count;
        original += originalLength;
        moved += movedLength;
    }
    return original == out.length && moved == out.codeLength ? DetourResult::kOk : DetourResult::kInvalidData;
}

enum class Direction { kAttach, kRemove };

// Where a held thread must go on so that it never meets the rewritten bytes half way: on attach,
// from an instruction inside the patch to its copy; on removal, from the trampoline back into
// the function. False when the thread stands where no instruction begins.
bool relocate(const MovedCode& code, Direction direction, uintptr_t& address) {
    const uintptr_t function = reinterpret_cast<uintptr_t>(code.function);
    const uintptr_t trampoline = reinterpret_cast<uintptr_t>(code.trampoline);
    if (address > function && address < function + code.length) {
        // Inside the jump once it is written: never a place to resume.
        for (size_t i = 1; direction == Direction::kAttach && i < code.count; ++i) {
            if (address == function + code.functionOffsets[i]) {
                address = trampoline + code.trampolineOffsets[i];
                return true;
            }
        }
        return false;
    }
    if (direction == Direction::kAttach || address < trampoline || address >= trampoline + kSavedOffset) {
        return true;
    }
    for (size_t i = 0; i < code.count; ++i) {
        if (address == trampoline + code.trampolineOffsets[i]) {
            address = function + code.functionOffsets[i];
            return true;
        }
    }
    if (address == trampoline + code.codeLength) {
        address = function + code.length;  // the jump back
        return true;
    }
    if (address == trampoline + kRelayOffset) {
        address = function;  // on its way to the detour: it calls the original instead
        return true;
    }
    return false;
}

bool relocateHeldThreads(ThreadStopper& threads, const MovedCode& code, Direction direction) {
    for (size_t i = 0; i < threads.threadCount(); ++i) {
        uintptr_t address = threads.instructionPointer(i);
        if (!relocate(code, direction, address)) {
            return false;
        }
    }
    for (size_t i = 0; i < threads.threadCount(); ++i) {
        uintptr_t address = threads.instructionPointer(i);
        relocate(code, direction, address);
        threads.setInstructionPointer(i, address);
    }
    return true;
}

void setPatchLength(uint8_t* trampoline, size_t length) {
    CodeProtectGuard guard(trampoline + kPatchLengthOffset, 1);
    if (guard.isWritable()) {
        trampoline[kPatchLengthOffset] = static_cast<uint8_t>(length);
    }
}

}  // namespace

DetourResult prepareDetour(uint8_t* trampoline, void* target, const void* detour) {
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
    // jmp [target]: on x86-64 RIP-relative (the word lies 2 bytes behind the jump), on IA-32
    // absolute. Reaches anywhere.
    uint8_t relayJump[8] = {0xFF, 0x25, 0, 0, 0, 0, kInt3, kInt3};
#if defined(__x86_64__)
    const int32_t relayOperand = 2;
#else
    const int32_t relayOperand =
        static_cast<int32_t>(reinterpret_cast<uintptr_t>(trampoline + kRelayTargetOffset));
#endif
    std::memcpy(relayJump + 2, &relayOperand, sizeof relayOperand);
    std::memcpy(relay, relayJump, sizeof relayJump);
    const uintptr_t relayTarget = reinterpret_cast<uintptr_t>(detourCode);
    std::memcpy(trampoline + kRelayTargetOffset, &relayTarget, sizeof relayTarget);
    std::memcpy(trampoline + kSavedOffset, real, length);
    trampoline[kCodeLengthOffset] = static_cast<uint8_t>(codeLength);
    // Last: only a complete slot counts as holding a patch.
    trampoline[kPatchLengthOffset] = static_cast<uint8_t>(length);
    return DetourResult::kOk;
}

DetourResult attachDetour(uint8_t* trampoline, std::chrono::milliseconds stopTimeout) {
    if (!trampoline) {
        return DetourResult::kInvalidArgument;
    }
    MovedCode code;
    const DetourResult read = readMovedCode(trampoline, code);
    if (read != DetourResult::kOk) {
        return read;
    }
    const DetourResult attached = [&] {
        uint8_t jump[kMaxPatchLength];
        std::memset(jump, kInt3, sizeof jump);
        const uint8_t* relay = trampoline + kRelayOffset;
        if (!rel32Reaches(code.function, relay)) {
            return DetourResult::kOutOfReach;
        }
        jump[0] = kJumpRel32;
        const int32_t displacement = static_cast<int32_t>(
            reinterpret_cast<uintptr_t>(relay) - reinterpret_cast<uintptr_t>(code.function + kJumpLength));
        std::memcpy(jump + 1, &displacement, sizeof displacement);

        CodeProtectGuard guard(code.function, code.length);
        if (!guard.isWritable()) {
            return DetourResult::kProtectFailed;
        }
        const std::unique_ptr<ThreadStopper> threads = ThreadStopper::stopOtherThreads(stopTimeout);
        if (!threads) {
            return DetourResult::kThreadsNotStopped;
        }
        if (!sameCodeBytes(code.function, trampoline + kSavedOffset, code.length)) {
            return DetourResult::kCodeChanged;
        }
        if (!relocateHeldThreads(*threads, code, Direction::kAttach)) {
            return DetourResult::kThreadInPatch;
        }
        storeCode(code.function, jump, code.length, true);
        return DetourResult::kOk;
    }();
    if (attached != DetourResult::kOk) {
        setPatchLength(trampoline, 0);
    }
    return attached;
}

DetourResult installDetour(uint8_t* trampoline, void* target, const void* detour,
                           std::chrono::milliseconds stopTimeout) {
    const DetourResult prepared = prepareDetour(trampoline, target, detour);
    return prepared == DetourResult::kOk ? attachDetour(trampoline, stopTimeout) : prepared;
}

DetourResult removeDetour(uint8_t* trampoline, const void* detour, std::chrono::milliseconds stopTimeout) {
    if (!trampoline || !detour) {
        return DetourResult::kInvalidArgument;
    }
    MovedCode code;
    const DetourResult read = readMovedCode(trampoline, code);
    if (read == DetourResult::kInvalidHandle) {
        return read;
    }
    const uint8_t* relay = trampoline + kRelayOffset;
    const auto patchIsOurs = [&] {
        return code.function[0] == kJumpRel32 && rel32Target(code.function) == relay;
    };
    if (code.function[0] != kJumpRel32) {
        return DetourResult::kInvalidBlock;
    }
    if (!patchIsOurs() || resolveJumpChain(relay, true) != resolveJumpChain(detour, true)) {
        return DetourResult::kInvalidAccess;
    }
    if (read != DetourResult::kOk) {
        return read;
    }
    CodeProtectGuard guard(code.function, code.length);
    if (!guard.isWritable()) {
        return DetourResult::kProtectFailed;
    }
    const std::unique_ptr<ThreadStopper> threads = ThreadStopper::stopOtherThreads(stopTimeout);
    if (!threads) {
        return DetourResult::kThreadsNotStopped;
    }
    if (!patchIsOurs()) {
        return DetourResult::kCodeChanged;
    }
    if (!relocateHeldThreads(*threads, code, Direction::kRemove)) {
        return DetourResult::kThreadInPatch;
    }
    storeCode(code.function, trampoline + kSavedOffset, code.length, false);
    return DetourResult::kOk;
}

bool disarmDetour(uint8_t* trampoline) {
    if (!trampoline) {
        return false;
    }
    CodeProtectGuard guard(trampoline + kRelayTargetOffset, sizeof(uintptr_t));
    if (!guard.isWritable()) {
        return false;
    }
    __atomic_store_n(reinterpret_cast<uintptr_t*>(trampoline + kRelayTargetOffset),
                     reinterpret_cast<uintptr_t>(trampoline), __ATOMIC_RELEASE);
    return true;
}

bool trampolineMakesCalls(const uint8_t* trampoline) {
    const size_t codeLength = trampoline[kCodeLengthOffset];
    for (const uint8_t* at = trampoline; at < trampoline + std::min(codeLength, kCodeCapacity);) {
        InstructionInfo info;
        const uint8_t* next = copyInstruction(nullptr, at, &info);
        if (!next || info.call) {
            return true;  // unknown counts as a call: the slot is not filled again
        }
        at = next;
    }
    return false;
}

#else

const uint8_t* resolveJumpChain(const void* code, bool) {
    return static_cast<const uint8_t*>(code);
}

bool writeJump(uint8_t*, const void*, size_t) {
    return false;
}

DetourResult prepareDetour(uint8_t*, void*, const void*) {
    return DetourResult::kUnsupportedCpu;
}

DetourResult attachDetour(uint8_t*, std::chrono::milliseconds) {
    return DetourResult::kUnsupportedCpu;
}

DetourResult installDetour(uint8_t*, void*, const void*, std::chrono::milliseconds) {
    return DetourResult::kUnsupportedCpu;
}

DetourResult removeDetour(uint8_t*, const void*, std::chrono::milliseconds) {
    return DetourResult::kUnsupportedCpu;
}

bool disarmDetour(uint8_t*) {
    return false;
}

bool trampolineMakesCalls(const uint8_t*) {
    return false;
}

#endif

}  // namespace pellora
