#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "core/platform/ThreadStopper.h"

namespace pellora {

// Patching a function in memory: its first instructions are replaced by a jump to a detour and
// moved into a trampoline that calls the original.
//
// A trampoline is a slot of kTrampolineSize bytes in a NearCodePage of the patched function:
// the moved instructions followed by a jump back behind the patch, a relay that jumps on to the
// detour (which may lie further away than a 32-bit jump reaches), the function's original
// bytes, and in its last byte the patch length.
//
// Other threads may be running the function while it is patched. The bytes are written while
// every other thread is held still (ThreadStopper), and a held thread whose next instruction is
// among the bytes being replaced resumes at the same instruction in their new place, so no
// thread ever runs a mix of old and new code.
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
    kThreadsNotStopped,   // the other threads could not all be held still: nothing was written
    kThreadInPatch,       // a held thread stood where no instruction of the moved code begins
    kCodeChanged,         // the function's bytes changed since the trampoline was filled
    kInvalidHandle,       // removal: the trampoline holds no patch
    kInvalidBlock,        // removal: the function no longer starts with the patch jump
    kInvalidAccess,       // removal: the patch jump leads elsewhere than to this detour
    kInvalidData,         // removal: the saved instructions do not cover the patch length
};

// Follows the jumps a function pointer may lead through before the real code: an indirect jump
// through a memory slot (FF 25, an import thunk, also behind endbr and bnd), and with
// followRelative a rel32 jump (E9).
const uint8_t* resolveJumpChain(const void* code, bool followRelative = true);

// Writes at `at` a jump (E9 rel32) to `to` and fills the rest of length with int3. False, with
// nothing written, when the jump does not reach or length is below 5. For code no other thread
// runs: patches go through installDetour.
bool writeJump(uint8_t* at, const void* to, size_t length);

// The first half of installDetour: fills the trampoline for target and detour. target is not
// touched; the trampoline, called like target, runs the original from now on.
DetourResult prepareDetour(uint8_t* trampoline, void* target, const void* detour);

// The second half: writes the jump to the detour into the function a prepared trampoline was
// filled for, with the other threads held still. Waits at most stopTimeout for them; nothing is
// written when they do not all stop.
DetourResult attachDetour(uint8_t* trampoline,
                          std::chrono::milliseconds stopTimeout = ThreadStopper::kDefaultTimeout);

// Patches target to jump to detour; afterwards the trampoline, called like target, runs the
// original. On failure the function is left untouched.
DetourResult installDetour(uint8_t* trampoline, void* target, const void* detour,
                           std::chrono::milliseconds stopTimeout = ThreadStopper::kDefaultTimeout);

// Gives back the bytes a successful installDetour of detour replaced, with the other threads
// held still: one inside the trampoline's moved code or relay goes on in the original instead.
// The trampoline keeps its content, so a thread that is about to call it still runs the
// original. On failure the patch stays.
DetourResult removeDetour(uint8_t* trampoline, const void* detour,
                          std::chrono::milliseconds stopTimeout = ThreadStopper::kDefaultTimeout);

// When a patch cannot be taken out but its detour is going away: points the relay at the
// trampoline's own code, so the patched function runs the original again. One aligned store:
// no thread needs holding. False when the trampoline could not be made writable.
bool disarmDetour(uint8_t* trampoline);

// Whether the moved code calls something: a thread may then come back into the trampoline long
// after it was removed, and it can never be filled again.
bool trampolineMakesCalls(const uint8_t* trampoline);

}  // namespace pellora
