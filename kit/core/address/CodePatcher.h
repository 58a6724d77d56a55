#pragma once

#include <cstddef>
#include <cstdint>

namespace pellora {

// Patching a function in memory: its first instructions are replaced by a jump to a detour and
// moved into a trampoline that calls the original.
//
// A trampoline is a slot of kTrampolineSize bytes in a NearCodePage of the patched function:
// the moved instructions followed by a jump back behind the patch, a relay that jumps on to the
// detour (which may lie further away than a 32-bit jump reaches), the function's original
// bytes, and in its last byte the patch length.
constexpr size_t kTrampolineSize = 128;
constexpr size_t kMinPatchLength = 5;
constexpr size_t kMaxPatchLength = 26;

enum class DetourResult {
    kOk,
    kUnsupportedCpu,      // only x86 code is patched
    kInvalidArgument,     // a null function, detour or trampoline
    kUnknownInstruction,  // the copier does not know an instruction of the prologue
    kTooShort,            // the function returns or jumps away within the patch length
    kTooLong,             // the moved instructions do not fit the trampoline
    kBranchIntoPatch,     // a moved branch leads into the bytes the patch overwrites
    kOutOfReach,          // a relative operand or jump cannot reach from the trampoline
    kProtectFailed,       // the code could not be made writable
    kInvalidHandle,       // removal: the trampoline holds no patch
    kInvalidBlock,        // removal: the function no longer starts with the patch jump
    kInvalidAccess,       // removal: the patch jump leads elsewhere than to this detour
    kInvalidData,         // removal: the saved instructions do not cover the patch length
};

// Follows the jumps a function pointer may lead through before the real code: an indirect jump
// through a memory slot (FF 25, an import thunk, also behind endbr and bnd), and with
// followRelative a rel32 jump (E9).
const uint8_t* resolveJumpChain(const void* code, bool followRelative = true);

// Writes at `at` a jump (E9 rel32) to `to` and fills the rest of length with int3. The bytes
// holding the jump are stored at once when they share an aligned 8-byte word, else the first
// byte last, so a thread entering at `at` meets the old code or the whole jump. False, with
// nothing written, when the jump does not reach or length is below 5.
bool writeJump(uint8_t* at, const void* to, size_t length);

// Patches target to jump to detour; afterwards the trampoline, called like target, runs the
// original. On failure the function is left untouched.
DetourResult installDetour(uint8_t* trampoline, void* target, const void* detour);

// Gives back the bytes a successful installDetour of detour replaced. The trampoline keeps its
// content, so a thread still inside it finishes normally.
DetourResult removeDetour(uint8_t* trampoline, const void* detour);

}  // namespace pellora
