#pragma once

#include <cstddef>
#include <cstdint>

namespace pellora {

// The instruction set a byte sequence is decoded as: IA-32 code, or x86-64 code (REX prefixes,
// RIP-relative operands, 64-bit immediates of MOV).
enum class CodeMode { k32, k64 };

#if defined(__x86_64__)
constexpr CodeMode kNativeCodeMode = CodeMode::k64;
#else
constexpr CodeMode kNativeCodeMode = CodeMode::k32;
#endif

// What the copier learned about one instruction.
struct InstructionInfo {
    size_t sourceLength = 0;
    // Bytes written at the destination: a short jump that no longer reaches its target from
    // there is widened to its 32-bit form.
    size_t copyLength = 0;
    // Where a relative jump or call leads (the address before the copy), or for an indirect jump or
    // call through a fixed memory slot of native code, the address stored in that slot.
    const uint8_t* target = nullptr;
    // A far, indirect or interrupt transfer whose destination cannot be known from the bytes.
    bool targetUnknown = false;
    // Control never falls through to the next instruction (return, unconditional jump).
    bool endsFlow = false;
    // A call: while the callee runs, the return address points behind this instruction.
    bool call = false;
    // The memory an operand addressed relative to the instruction pointer (x86-64), re-based
    // in the copy.
    const uint8_t* ripOperand = nullptr;
};

// Copies the instruction at source to destination so that it behaves the same there: relative
// jump and call targets and RIP-relative memory operands are re-based. destination may be null
// to decode only. Returns the next instruction of the source, or null when the instruction is
// not known, or its relocated operand does not fit (nothing is written then).
const uint8_t* copyInstruction(uint8_t* destination, const uint8_t* source, InstructionInfo* info = nullptr,
                               CodeMode mode = kNativeCodeMode);

// Length of the instruction at bytes (independent of where it lies); 0 when not known.
size_t instructionLength(const uint8_t* bytes, CodeMode mode = kNativeCodeMode);

}  // namespace pellora
