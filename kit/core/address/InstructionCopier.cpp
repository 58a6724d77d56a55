#include "core/address/InstructionCopier.h"

#include <array>
#include <cstring>
#include <limits>

namespace pellora {

namespace {

enum class Routine : uint8_t {
    kInvalid,      // not known: the copy fails
    kCopy,         // plain copy of the entry's length
    kPrefix,       // segment, lock and repeat prefixes: one byte, then the next byte through the table
    kOperandSize,  // 66
    kAddressSize,  // 67
    kTwoByte,      // 0F: the next byte through the second table
    kGroupF6,
    kGroupF7,
    kGroupFF,
};

enum : uint8_t {
    kTargetUnknown = 1,
    kAddressSized = 2,  // the override length follows the address-size prefix, not the operand size
    kInvalidIn64 = 4,
};

// One opcode: its length without and with the operand-size override (counted from the opcode
// byte, ModR/M byte and immediates included, addressing bytes not), the offsets of the ModR/M
// byte and of a relative operand (0 for none).
struct OpcodeEntry {
    uint8_t length = 1;
    uint8_t length16 = 1;
    uint8_t modrm = 0;
    uint8_t relative = 0;
    uint8_t flags = 0;
    Routine routine = Routine::kInvalid;
};

using OpcodeTable = std::array<OpcodeEntry, 256>;

void setRange(OpcodeTable& table, int first, int last, uint8_t length, uint8_t length16, uint8_t modrm,
              uint8_t relative = 0, uint8_t flags = 0, Routine routine = Routine::kCopy) {
    for (int op = first; op <= last; ++op) {
        table[op] = OpcodeEntry{length, length16, modrm, relative, flags, routine};
    }
}

void setRoutine(OpcodeTable& table, int op, Routine routine) {
    table[op] = OpcodeEntry{};
    table[op].routine = routine;
}

// The IA-32 one-byte opcode map.
OpcodeTable buildOneByteTable() {
    OpcodeTable t{};
    for (int base = 0x00; base <= 0x38; base += 0x08) {
        setRange(t, base, base + 3, 2, 2, 1);      // op r/m, reg and reg, r/m
        setRange(t, base + 4, base + 4, 2, 2, 0);  // op AL, imm8
        setRange(t, base + 5, base + 5, 5, 3, 0);  // op eAX, imm32
    }
    for (int op : {0x06, 0x07, 0x0E, 0x16, 0x17, 0x1E, 0x1F, 0x27, 0x2F, 0x37, 0x3F}) {
        setRange(t, op, op, 1, 1, 0, 0, kInvalidIn64);  // segment push/pop, decimal adjust
    }
    setRoutine(t, 0x0F, Routine::kTwoByte);
    for (int op : {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0xF0, 0xF2, 0xF3}) {
        setRoutine(t, op, Routine::kPrefix);
    }
    setRoutine(t, 0x66, Routine::kOperandSize);
    setRoutine(t, 0x67, Routine::kAddressSize);
    setRange(t, 0x40, 0x5F, 1, 1, 0);                   // inc, dec, push, pop register
    setRange(t, 0x60, 0x61, 1, 1, 0, 0, kInvalidIn64);  // pusha, popa
    setRange(t, 0x62, 0x62, 2, 2, 1, 0, kInvalidIn64);  // bound
    setRange(t, 0x63, 0x63, 2, 2, 1);                   // arpl; movsxd in 64-bit code
    setRange(t, 0x68, 0x68, 5, 3, 0);                   // push imm32
    setRange(t, 0x69, 0x69, 6, 4, 1);                   // imul r, r/m, imm32
    setRange(t, 0x6A, 0x6A, 2, 2, 0);                   // push imm8
    setRange(t, 0x6B, 0x6B, 3, 3, 1);                   // imul r, r/m, imm8
    setRange(t, 0x6C, 0x6F, 1, 1, 0);                   // ins, outs
    setRange(t, 0x70, 0x7F, 2, 2, 0, 1);                // jcc rel8
    setRange(t, 0x80, 0x80, 3, 3, 1);
    setRange(t, 0x81, 0x81, 6, 4, 1);
    setRange(t, 0x82, 0x82, 3, 3, 1, 0, kInvalidIn64);
    setRange(t, 0x83, 0x83, 3, 3, 1);
    setRange(t, 0x84, 0x8F, 2, 2, 1);  // test, xchg, mov, lea, pop r/m
    setRange(t, 0x90, 0x99, 1, 1, 0);
    setRange(t, 0x9A, 0x9A, 7, 5, 0, 0, kTargetUnknown | kInvalidIn64);  // call far
    setRange(t, 0x9B, 0x9F, 1, 1, 0);
    setRange(t, 0xA0, 0xA3, 5, 3, 0, 0, kAddressSized);  // mov with a memory offset
    setRange(t, 0xA4, 0xA7, 1, 1, 0);
    setRange(t, 0xA8, 0xA8, 2, 2, 0);
    setRange(t, 0xA9, 0xA9, 5, 3, 0);
    setRange(t, 0xAA, 0xAF, 1, 1, 0);
    setRange(t, 0xB0, 0xB7, 2, 2, 0);
    setRange(t, 0xB8, 0xBF, 5, 3, 0);
    setRange(t, 0xC0, 0xC1, 3, 3, 1);
    setRange(t, 0xC2, 0xC2, 3, 3, 0);  // ret imm16
    setRange(t, 0xC3, 0xC3, 1, 1, 0);
    setRange(t, 0xC4, 0xC5, 2, 2, 1, 0, kInvalidIn64);  // les, lds (VEX prefixes in 64-bit code)
    setRange(t, 0xC6, 0xC6, 3, 3, 1);
    setRange(t, 0xC7, 0xC7, 6, 4, 1);
    setRange(t, 0xC8, 0xC8, 4, 4, 0);  // enter
    setRange(t, 0xC9, 0xC9, 1, 1, 0);
    setRange(t, 0xCA, 0xCA, 3, 3, 0, 0, kTargetUnknown);  // ret far
    setRange(t, 0xCB, 0xCC, 1, 1, 0, 0, kTargetUnknown);  // ret far, int3
    setRange(t, 0xCD, 0xCD, 2, 2, 0, 0, kTargetUnknown);  // int
    setRange(t, 0xCE, 0xCE, 1, 1, 0, 0, kTargetUnknown | kInvalidIn64);
    setRange(t, 0xCF, 0xCF, 1, 1, 0, 0, kTargetUnknown);  // iret
    setRange(t, 0xD0, 0xD3, 2, 2, 1);
    setRange(t, 0xD4, 0xD5, 2, 2, 0, 0, kInvalidIn64);  // aam, aad
    setRoutine(t, 0xD6, Routine::kInvalid);
    setRange(t, 0xD7, 0xD7, 1, 1, 0);
    setRange(t, 0xD8, 0xDF, 2, 2, 1);     // x87
    setRange(t, 0xE0, 0xE3, 2, 2, 0, 1);  // loop, jecxz
    setRange(t, 0xE4, 0xE7, 2, 2, 0);
    setRange(t, 0xE8, 0xE9, 5, 3, 0, 1);  // call, jmp rel32
    setRange(t, 0xEA, 0xEA, 7, 5, 0, 0, kTargetUnknown | kInvalidIn64);
    setRange(t, 0xEB, 0xEB, 2, 2, 0, 1);
    setRange(t, 0xEC, 0xEF, 1, 1, 0);
    setRoutine(t, 0xF1, Routine::kInvalid);
    setRange(t, 0xF4, 0xF5, 1, 1, 0);
    setRoutine(t, 0xF6, Routine::kGroupF6);
    setRoutine(t, 0xF7, Routine::kGroupF7);
    setRange(t, 0xF8, 0xFD, 1, 1, 0);
    setRange(t, 0xFE, 0xFE, 2, 2, 1);
    setRoutine(t, 0xFF, Routine::kGroupFF);
    return t;
}

// The IA-32 two-byte opcode map (the byte after 0F); lengths count from that byte. Entries not
// set here (three-byte escapes, 3DNow!, virtualisation, undefined opcodes) stay unknown.
OpcodeTable buildTwoByteTable() {
    OpcodeTable t{};
    setRange(t, 0x00, 0x03, 2, 2, 1);  // system groups, lar, lsl
    setRange(t, 0x05, 0x09, 1, 1, 0);  // syscall, clts, sysret, invd, wbinvd
    setRange(t, 0x0D, 0x0D, 2, 2, 1);  // prefetch
    setRange(t, 0x10, 0x17, 2, 2, 1);  // SSE moves
    setRange(t, 0x18, 0x1F, 2, 2, 1);  // hint nops, endbr
    setRange(t, 0x20, 0x23, 2, 2, 1);  // mov to and from control and debug registers
    setRange(t, 0x28, 0x2F, 2, 2, 1);
    setRange(t, 0x30, 0x35, 1, 1, 0);  // wrmsr, rdtsc, rdmsr, rdpmc, sysenter, sysexit
    setRange(t, 0x40, 0x4F, 2, 2, 1);  // cmovcc
    setRange(t, 0x50, 0x6F, 2, 2, 1);
    setRange(t, 0x70, 0x73, 3, 3, 1);  // pshuf, shift groups with imm8
    setRange(t, 0x74, 0x76, 2, 2, 1);
    setRange(t, 0x77, 0x77, 1, 1, 0);  // emms
    setRange(t, 0x7C, 0x7F, 2, 2, 1);
    setRange(t, 0x80, 0x8F, 5, 3, 0, 1);  // jcc rel32
    setRange(t, 0x90, 0x9F, 2, 2, 1);     // setcc
    setRange(t, 0xA0, 0xA2, 1, 1, 0);     // push fs, pop fs, cpuid
    setRange(t, 0xA3, 0xA3, 2, 2, 1);
    setRange(t, 0xA4, 0xA4, 3, 3, 1);  // shld imm8
    setRange(t, 0xA5, 0xA5, 2, 2, 1);
    setRange(t, 0xA8, 0xAA, 1, 1, 0);  // push gs, pop gs, rsm
    setRange(t, 0xAB, 0xAB, 2, 2, 1);
    setRange(t, 0xAC, 0xAC, 3, 3, 1);  // shrd imm8
    setRange(t, 0xAD, 0xAF, 2, 2, 1);
    setRange(t, 0xB0, 0xB8, 2, 2, 1);  // cmpxchg, lss, btr, lfs, lgs, movzx, popcnt
    setRange(t, 0xBA, 0xBA, 3, 3, 1);  // bit test group with imm8
    setRange(t, 0xBB, 0xBF, 2, 2, 1);
    setRange(t, 0xC0, 0xC1, 2, 2, 1);  // xadd
    setRange(t, 0xC2, 0xC2, 3, 3, 1);
    setRange(t, 0xC3, 0xC3, 2, 2, 1);
    setRange(t, 0xC4, 0xC6, 3, 3, 1);
    setRange(t, 0xC7, 0xC7, 2, 2, 1);
    setRange(t, 0xC8, 0xCF, 1, 1, 0);  // bswap
    setRange(t, 0xD0, 0xFE, 2, 2, 1);
    return t;
}

const OpcodeTable& oneByteTable() {
    static const OpcodeTable table = buildOneByteTable();
    return table;
}

const OpcodeTable& twoByteTable() {
    static const OpcodeTable table = buildTwoByteTable();
    return table;
}

constexpr size_t kMaxInstructionLength = 15;

int64_t readSigned(const uint8_t* at, size_t width) {
    switch (width) {
        case 1:
            return static_cast<int8_t>(at[0]);
        case 2: {
            int16_t value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
        default: {
            int32_t value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
    }
}

bool fits(int64_t value, size_t width) {
    switch (width) {
        case 1:
            return value >= std::numeric_limits<int8_t>::min() && value <= std::numeric_limits<int8_t>::max();
        case 2:
            return value >= std::numeric_limits<int16_t>::min() &&
                   value <= std::numeric_limits<int16_t>::max();
        default:
            return value >= std::numeric_limits<int32_t>::min() &&
                   value <= std::numeric_limits<int32_t>::max();
    }
}

void writeSigned(uint8_t* at, int64_t value, size_t width) {
    if (width == 1) {
        at[0] = static_cast<uint8_t>(static_cast<int8_t>(value));
    } else if (width == 2) {
        const int16_t narrow = static_cast<int16_t>(value);
        std::memcpy(at, &narrow, sizeof narrow);
    } else {
        const int32_t narrow = static_cast<int32_t>(value);
        std::memcpy(at, &narrow, sizeof narrow);
    }
}

int64_t distance(const uint8_t* to, const uint8_t* from) {
    return static_cast<int64_t>(reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from));
}

// The decoded shape of one instruction: where its parts lie, counted from its first byte.
struct Decoded {
    size_t length = 0;
    size_t opcodeOffset = 0;  // the byte the table entry describes
    bool twoByte = false;
    size_t relativeOffset = 0;  // 0: none
    size_t relativeWidth = 0;
    size_t ripOffset = 0;  // offset of a RIP-relative disp32; 0: none
    bool targetUnknown = false;
    bool endsFlow = false;
    bool call = false;
    bool indirectSlot = false;  // FF 15 / FF 25: call or jmp through a fixed memory slot
    size_t slotOffset = 0;      // offset of that slot's disp32
};

// Bytes that follow a ModR/M byte for its addressing form; -1 when the form is refused.
int addressingBytes(const uint8_t* modrm, CodeMode mode, bool addressOverride, size_t* ripOffsetFromModrm) {
    const int mod = modrm[0] >> 6;
    const int rm = modrm[0] & 7;
    if (mod == 3) {
        return 0;
    }
    if (mode == CodeMode::k32 && addressOverride) {
        // 16-bit addressing: no SIB; disp16 alone for mod 00 r/m 110.
        if (mod == 0) {
            return rm == 6 ? 2 : 0;
        }
        return mod == 1 ? 1 : 2;
    }
    int extra = 0;
    if (rm == 4) {
        extra = 1;  // SIB
        if (mod == 0 && (modrm[1] & 7) == 5) {
            extra += 4;
        }
    } else if (mod == 0 && rm == 5) {
        if (mode == CodeMode::k64) {
            if (addressOverride) {
                return -1;  // EIP-relative: wraps at 4 GiB, cannot be re-based
            }
            *ripOffsetFromModrm = 1;
        }
        extra = 4;
    }
    if (mod == 1) {
        extra += 1;
    } else if (mod == 2) {
        extra += 4;
    }
    return extra;
}

bool decode(const uint8_t* code, CodeMode mode, Decoded& out) {
    const OpcodeTable& oneByte = oneByteTable();
    bool operandOverride = false;
    bool addressOverride = false;
    uint8_t rex = 0;
    size_t at = 0;
    const OpcodeEntry* entry = nullptr;
    for (;;) {
        if (at >= kMaxInstructionLength) {
            return false;
        }
        const uint8_t byte = code[at];
        if (mode == CodeMode::k64 && (byte & 0xF0) == 0x40) {
            rex = byte;
            ++at;
            continue;
        }
        const OpcodeEntry& candidate = oneByte[byte];
        switch (candidate.routine) {
            case Routine::kPrefix:
                rex = 0;  // a REX prefix counts only right before the opcode
                ++at;
                continue;
            case Routine::kOperandSize:
                operandOverride = true;
                rex = 0;
                ++at;
                continue;
            case Routine::kAddressSize:
                addressOverride = true;
                rex = 0;
                ++at;
                continue;
            case Routine::kTwoByte:
                if (++at >= kMaxInstructionLength) {
                    return false;
                }
                out.twoByte = true;
                entry = &twoByteTable()[code[at]];
                break;
            default:
                entry = &candidate;
                break;
        }
        break;
    }
    out.opcodeOffset = at;
    if (entry->routine == Routine::kInvalid || (mode == CodeMode::k64 && (entry->flags & kInvalidIn64))) {
        return false;
    }
    const uint8_t* opcode = code + at;
    const uint8_t op = opcode[0];
    const bool wide = (rex & 0x08) != 0;
    const bool operand16 = operandOverride && !wide;

    size_t length;
    size_t modrmOffset = entry->modrm;
    size_t immediate = 0;
    if (entry->routine == Routine::kGroupF6 || entry->routine == Routine::kGroupF7 ||
        entry->routine == Routine::kGroupFF) {
        length = 2;
        modrmOffset = 1;
        const int reg = (opcode[1] >> 3) & 7;
        if (entry->routine == Routine::kGroupFF) {
            if (reg == 7) {
                return false;
            }
            if (reg >= 2 && reg <= 5) {
                if (opcode[1] == 0x15 || opcode[1] == 0x25) {
                    out.indirectSlot = true;
                    out.slotOffset = at + 2;
                } else {
                    out.targetUnknown = true;
                }
                out.endsFlow = reg == 4 || reg == 5;
                out.call = reg == 2 || reg == 3;
            }
        } else if (reg == 0) {  // test r/m, imm
            immediate = entry->routine == Routine::kGroupF6 ? 1 : (operand16 ? 2 : 4);
        } else if (reg == 1) {
            return false;  // undocumented alias of the test form
        }
    } else if (entry->flags & kAddressSized) {
        if (mode == CodeMode::k64) {
            length = addressOverride ? 5 : 9;
        } else {
            length = addressOverride ? entry->length16 : entry->length;
        }
    } else if (mode == CodeMode::k64 && wide && !out.twoByte && op >= 0xB8 && op <= 0xBF) {
        length = 9;  // mov r64, imm64
    } else {
        length = operand16 ? entry->length16 : entry->length;
    }

    size_t extra = 0;
    if (modrmOffset != 0) {
        const uint8_t* modrm = opcode + modrmOffset;
        // C4, C5 and 62 with register operands are VEX and EVEX prefixes in IA-32 code too.
        if (!out.twoByte && (op == 0xC4 || op == 0xC5 || op == 0x62) && (modrm[0] >> 6) == 3) {
            return false;
        }
        size_t ripFromModrm = 0;
        const int bytes = addressingBytes(modrm, mode, addressOverride, &ripFromModrm);
        if (bytes < 0) {
            return false;
        }
        extra = static_cast<size_t>(bytes);
        if (ripFromModrm != 0) {
            out.ripOffset = at + modrmOffset + ripFromModrm;
        }
    }
    out.length = at + length + extra + immediate;
    if (out.length > kMaxInstructionLength) {
        return false;
    }
    if (out.indirectSlot && mode == CodeMode::k32 && addressOverride) {
        out.indirectSlot = false;  // a 16-bit slot address: the target cannot be known
        out.targetUnknown = true;
    }
    if (out.indirectSlot && mode == CodeMode::k64) {
        out.slotOffset = 0;  // the slot is the RIP-relative operand
    }

    if (entry->relative != 0) {
        out.relativeOffset = at + entry->relative;
        out.relativeWidth = length - entry->relative;
        if (mode == CodeMode::k64 && out.relativeWidth == 2) {
            return false;  // a 16-bit near branch is treated differently by different CPUs
        }
    }
    if (entry->flags & kTargetUnknown) {
        out.targetUnknown = true;
    }
    if (!out.twoByte) {
        out.call = out.call || op == 0xE8 || op == 0x9A;
        switch (op) {
            case 0xC2:
            case 0xC3:
            case 0xCA:
            case 0xCB:
            case 0xCF:
            case 0xE0:
            case 0xE9:
            case 0xEA:
            case 0xEB:
                out.endsFlow = true;
                break;
            default:
                break;
        }
    }
    return true;
}

}  // namespace

size_t instructionLength(const uint8_t* bytes, CodeMode mode) {
    Decoded decoded;
    if (!bytes || !decode(bytes, mode, decoded)) {
        return 0;
    }
    return decoded.length;
}

const uint8_t* copyInstruction(uint8_t* destination, const uint8_t* source, InstructionInfo* info,
                               CodeMode mode) {
    InstructionInfo local;
    InstructionInfo& out = info ? *info : local;
    out = InstructionInfo{};
    Decoded decoded;
    if (!source || !decode(source, mode, decoded)) {
        return nullptr;
    }
    const uint8_t* next = source + decoded.length;
    out.sourceLength = decoded.length;
    out.copyLength = decoded.length;
    out.targetUnknown = decoded.targetUnknown;
    out.endsFlow = decoded.endsFlow;
    out.call = decoded.call;

    if (decoded.relativeOffset != 0) {
        out.target = next + readSigned(source + decoded.relativeOffset, decoded.relativeWidth);
    }
    if (decoded.ripOffset != 0) {
        out.ripOperand = next + readSigned(source + decoded.ripOffset, 4);
    }
    // The slot of an indirect jump holds the target; it is only read where it is real memory.
    if (decoded.indirectSlot && mode == kNativeCodeMode) {
        if (mode == CodeMode::k64) {
            std::memcpy(&out.target, out.ripOperand, sizeof out.target);
        } else {
            uint32_t slot;
            std::memcpy(&slot, source + decoded.slotOffset, sizeof slot);
            std::memcpy(&out.target, reinterpret_cast<const void*>(static_cast<uintptr_t>(slot)),
                        sizeof out.target);
        }
    } else if (decoded.indirectSlot) {
        out.targetUnknown = true;
    }

    if (!destination) {
        return next;
    }

    // Work out the copy before writing anything, so that a refusal leaves the destination as it was.
    uint8_t copy[kMaxInstructionLength + 4];
    size_t copyLength = decoded.length;
    std::memcpy(copy, source, decoded.length);
    if (decoded.relativeOffset != 0) {
        const int64_t rebased = distance(out.target, destination + decoded.length);
        if (fits(rebased, decoded.relativeWidth)) {
            writeSigned(copy + decoded.relativeOffset, rebased, decoded.relativeWidth);
        } else {
            // A short jcc or jmp becomes its rel32 form; loop and jecxz have none and are refused.
            const uint8_t op = source[decoded.opcodeOffset];
            const bool shortJcc = !decoded.twoByte && op >= 0x70 && op <= 0x7F;
            const bool shortJmp = !decoded.twoByte && op == 0xEB;
            if (decoded.relativeWidth != 1 || !(shortJcc || shortJmp)) {
                return nullptr;
            }
            size_t at = decoded.opcodeOffset;
            if (shortJcc) {
                copy[at++] = 0x0F;
                copy[at++] = static_cast<uint8_t>(0x80 | (op & 0x0F));
            } else {
                copy[at++] = 0xE9;
            }
            copyLength = at + 4;
            const int64_t widened = distance(out.target, destination + copyLength);
            if (!fits(widened, 4)) {
                return nullptr;
            }
            writeSigned(copy + at, widened, 4);
        }
    }
    if (decoded.ripOffset != 0) {
        // Widening never applies here: branches carry no ModR/M operand.
        const int64_t rebased = distance(out.ripOperand, destination + copyLength);
        if (!fits(rebased, 4)) {
            return nullptr;
        }
        writeSigned(copy + decoded.ripOffset, rebased, 4);
    }
    std::memcpy(destination, copy, copyLength);
    out.copyLength = copyLength;
    return next;
}

}  // namespace pellora
