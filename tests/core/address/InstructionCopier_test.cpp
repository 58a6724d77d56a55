#include "core/address/InstructionCopier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace pellora {
namespace {

using Bytes = std::vector<uint8_t>;

std::string hex(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
        text += ' ';
    }
    return text;
}

// One instruction: its length, and where its branch target and RIP-relative operand lie,
// counted from the instruction's first byte.
struct Row {
    Bytes bytes;
    size_t length;  // 0: refused
    std::optional<int> target = std::nullopt;
    std::optional<int> ripOperand = std::nullopt;
    bool endsFlow = false;
    bool targetUnknown = false;
    bool call = false;
};

constexpr size_t kSource = 0x100;
constexpr size_t kDestination = 0x180;  // near enough that no short branch needs widening

// Decodes a row at one place, copies it to another, and checks that the copy has the same length
// and still reaches the same target and operand.
void checkRow(const Row& row, CodeMode mode) {
    SCOPED_TRACE(hex(row.bytes));
    std::vector<uint8_t> buffer(0x400, 0x90);
    std::memcpy(buffer.data() + kSource, row.bytes.data(), row.bytes.size());
    uint8_t* source = buffer.data() + kSource;
    uint8_t* destination = buffer.data() + kDestination;

    EXPECT_EQ(instructionLength(source, mode), row.length);
    InstructionInfo info;
    const uint8_t* next = copyInstruction(destination, source, &info, mode);
    if (row.length == 0) {
        EXPECT_EQ(next, nullptr);
        EXPECT_EQ(destination[0], 0x90) << "a refused instruction writes nothing";
        return;
    }
    ASSERT_EQ(next, source + row.length);
    EXPECT_EQ(info.sourceLength, row.length);
    EXPECT_EQ(info.copyLength, row.length);
    EXPECT_EQ(info.endsFlow, row.endsFlow);
    EXPECT_EQ(info.targetUnknown, row.targetUnknown);
    EXPECT_EQ(info.call, row.call);
    EXPECT_EQ(info.target, row.target ? source + *row.target : nullptr);
    EXPECT_EQ(info.ripOperand, row.ripOperand ? source + *row.ripOperand : nullptr);

    InstructionInfo copied;
    ASSERT_EQ(copyInstruction(nullptr, destination, &copied, mode), destination + row.length);
    EXPECT_EQ(copied.target, info.target) << "the copy branches where the original did";
    EXPECT_EQ(copied.ripOperand, info.ripOperand) << "the copy addresses what the original did";
    if (!row.target && !row.ripOperand) {
        EXPECT_EQ(0, std::memcmp(destination, source, row.length)) << "nothing to re-base: a plain copy";
    }
}

TEST(InstructionCopier, Ia32Instructions) {
    const Row rows[] = {
        // Relative branches: E8 and E9 5 bytes (3 with the operand-size override), short forms 2,
        // 0F 8x 6.
        {{0xE8, 0x10, 0x00, 0x00, 0x00}, 5, 0x15, std::nullopt, false, false, true},
        {{0x66, 0xE8, 0x10, 0x00}, 4, 0x14, std::nullopt, false, false, true},
        {{0xE9, 0xF0, 0xFF, 0xFF, 0xFF}, 5, -0x0B, std::nullopt, true},
        {{0x66, 0xE9, 0x10, 0x00}, 4, 0x14, std::nullopt, true},
        {{0xEB, 0x05}, 2, 7, std::nullopt, true},
        {{0xE3, 0x10}, 2, 0x12},
        {{0xE0, 0x10}, 2, 0x12, std::nullopt, true},
        {{0x70, 0x10}, 2, 0x12},
        {{0x74, 0x7F}, 2, 0x81},
        {{0x7F, 0x10}, 2, 0x12},
        {{0x0F, 0x80, 0x00, 0x01, 0x00, 0x00}, 6, 0x106},
        {{0x0F, 0x8F, 0xFA, 0xFF, 0xFF, 0xFF}, 6, 0},
        // Immediates and the operand-size override.
        {{0x68, 0x78, 0x56, 0x34, 0x12}, 5},
        {{0x66, 0x68, 0x34, 0x12}, 4},
        {{0x81, 0xC1, 0x78, 0x56, 0x34, 0x12}, 6},
        {{0x66, 0x81, 0xC1, 0x34, 0x12}, 5},
        {{0x83, 0xC4, 0x08}, 3},
        {{0xC7, 0x45, 0xFC, 0x01, 0x00, 0x00, 0x00}, 7},
        {{0xB8, 0x01, 0x00, 0x00, 0x00}, 5},
        {{0xC8, 0x10, 0x00, 0x00}, 4},
        // A1 follows the address-size override instead.
        {{0xA1, 0x78, 0x56, 0x34, 0x12}, 5},
        {{0x67, 0xA1, 0x34, 0x12}, 4},
        {{0x66, 0xA1, 0x78, 0x56, 0x34, 0x12}, 6},
        {{0xC2, 0x08, 0x00}, 3, std::nullopt, std::nullopt, true},
        {{0xC3}, 1, std::nullopt, std::nullopt, true},
        // ModR/M addressing: SIB, displacements; mod 00 r/m 101 is an absolute address here.
        {{0x8B, 0xC1}, 2},
        {{0x8B, 0x45, 0x08}, 3},
        {{0x8B, 0x04, 0x24}, 3},
        {{0x8B, 0x44, 0x24, 0x04}, 4},
        {{0x8B, 0x84, 0x24, 0x00, 0x01, 0x00, 0x00}, 7},
        {{0x8B, 0x85, 0x00, 0x01, 0x00, 0x00}, 6},
        {{0x8B, 0x05, 0x78, 0x56, 0x34, 0x12}, 6},
        {{0x8B, 0x04, 0x25, 0x78, 0x56, 0x34, 0x12}, 7},
        {{0x67, 0x8B, 0x06, 0x34, 0x12}, 5},  // 16-bit addressing: disp16 alone
        {{0x67, 0x8B, 0x47, 0x02}, 4},
        // F6 and F7 carry an immediate in their test form only.
        {{0xF6, 0xC1, 0x01}, 3},
        {{0xF6, 0xD8}, 2},
        {{0xF7, 0xC1, 0x78, 0x56, 0x34, 0x12}, 6},
        {{0x66, 0xF7, 0xC1, 0x34, 0x12}, 5},
        {{0xF7, 0x45, 0x08, 0x01, 0x00, 0x00, 0x00}, 7},
        {{0xF7, 0xD8}, 2},
        // FF: indirect call and jump.
        {{0xFF, 0xD0}, 2, std::nullopt, std::nullopt, false, true, true},
        {{0xFF, 0xE0}, 2, std::nullopt, std::nullopt, true, true},
        {{0xFF, 0x15, 0x78, 0x56, 0x34, 0x12}, 6, std::nullopt, std::nullopt, false, true, true},
        {{0xFF, 0x18}, 2, std::nullopt, std::nullopt, false, true, true},  // call far [eax]
        {{0xFF, 0x28}, 2, std::nullopt, std::nullopt, true, true},         // jmp far [eax]
        {{0xFF, 0x30}, 2},
        // Prefixes and the two-byte map.
        {{0x64, 0xA1, 0x30, 0x00, 0x00, 0x00}, 6},
        {{0xF3, 0xA5}, 2},
        {{0xF0, 0x0F, 0xB1, 0x0A}, 4},
        {{0x0F, 0xB6, 0x45, 0x08}, 4},
        {{0x0F, 0x1F, 0x44, 0x00, 0x00}, 5},
        {{0x0F, 0xBA, 0xE0, 0x03}, 4},
        {{0x48}, 1},  // dec eax, not a REX prefix
        {{0x9A, 0x78, 0x56, 0x34, 0x12, 0x08, 0x00}, 7, std::nullopt, std::nullopt, false, true, true},
        {{0xCC}, 1, std::nullopt, std::nullopt, false, true},
        {{0xCD, 0x80}, 2, std::nullopt, std::nullopt, false, true},
        {{0x06}, 1},
        // Not known: refused.
        {{0xD6}, 0},
        {{0xF1}, 0},
        {{0x0F, 0x0B}, 0},
        {{0x0F, 0x38, 0x00, 0xC0}, 0},
        {{0x0F, 0xFF, 0xC0}, 0},
        {{0xFF, 0xF8}, 0},
        {{0xC4, 0xE2, 0x79, 0x18, 0xC0}, 0},  // VEX
    };
    for (const Row& row : rows) {
        checkRow(row, CodeMode::k32);
    }
}

TEST(InstructionCopier, X86_64Instructions) {
    const Row rows[] = {
        // What function prologues are made of.
        {{0xF3, 0x0F, 0x1E, 0xFA}, 4},  // endbr64
        {{0x55}, 1},
        {{0x41, 0x57}, 2},
        {{0x48, 0x89, 0xE5}, 3},
        {{0x49, 0x89, 0xF4}, 3},
        {{0x48, 0x83, 0xEC, 0x08}, 4},
        {{0x48, 0x81, 0xEC, 0x38, 0x07, 0x00, 0x00}, 7},
        {{0x48, 0x89, 0xBD, 0x18, 0xF9, 0xFF, 0xFF}, 7},
        {{0x64, 0x48, 0x8B, 0x04, 0x25, 0x28, 0x00, 0x00, 0x00}, 9},  // absolute through SIB, not RIP
        {{0x31, 0xC0}, 2},
        {{0x48, 0x85, 0xFF}, 3},
        {{0x48, 0x63, 0xC7}, 3},
        {{0x66, 0x0F, 0x1F, 0x44, 0x00, 0x00}, 6},
        {{0x66, 0x90}, 2},
        // RIP-relative operands: the displacement counts from the end of the instruction,
        // after any immediate.
        {{0x48, 0x8B, 0x05, 0x10, 0x00, 0x00, 0x00}, 7, std::nullopt, 0x17},
        {{0x48, 0x8D, 0x3D, 0xF0, 0xFF, 0xFF, 0xFF}, 7, std::nullopt, -0x09},
        {{0x4C, 0x8B, 0x2D, 0x00, 0x01, 0x00, 0x00}, 7, std::nullopt, 0x107},
        {{0xC7, 0x05, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}, 10, std::nullopt, 0x1A},
        {{0x80, 0x3D, 0x10, 0x00, 0x00, 0x00, 0x00}, 7, std::nullopt, 0x17},
        {{0x66, 0x81, 0x3D, 0x10, 0x00, 0x00, 0x00, 0x34, 0x12}, 9, std::nullopt, 0x19},
        // 64-bit immediates and memory offsets.
        {{0x48, 0xB8, 1, 2, 3, 4, 5, 6, 7, 8}, 10},
        {{0x49, 0xBB, 1, 2, 3, 4, 5, 6, 7, 8}, 10},
        {{0x41, 0xBB, 1, 2, 3, 4}, 6},
        {{0x48, 0xC7, 0xC0, 1, 2, 3, 4}, 7},  // REX.W keeps a 32-bit immediate here
        {{0x48, 0xA1, 1, 2, 3, 4, 5, 6, 7, 8}, 10},
        {{0x67, 0xA1, 1, 2, 3, 4}, 6},
        {{0x66, 0x48, 0x81, 0xC1, 0x78, 0x56, 0x34, 0x12}, 8},  // REX.W outranks 66
        // Branches.
        {{0x74, 0x10}, 2, 0x12},
        {{0xE8, 0x10, 0x00, 0x00, 0x00}, 5, 0x15, std::nullopt, false, false, true},
        {{0x0F, 0x84, 0x00, 0x01, 0x00, 0x00}, 6, 0x106},
        {{0xE9, 0x00, 0x00, 0x00, 0x80}, 5, static_cast<int>(0x80000005u), std::nullopt, true},
        {{0x41, 0xFF, 0xE3}, 3, std::nullopt, std::nullopt, true, true},
        {{0xFF, 0xD0}, 2, std::nullopt, std::nullopt, false, true, true},
        {{0xF3, 0xC3}, 2, std::nullopt, std::nullopt, true},
        // Not known, or not valid in 64-bit code: refused.
        {{0x06}, 0},
        {{0x27}, 0},
        {{0x60}, 0},
        {{0x62, 0xF1, 0x7C, 0x48, 0x10, 0xC0}, 0},
        {{0x9A, 1, 2, 3, 4, 5, 6}, 0},
        {{0xC4, 0xE2, 0x79, 0x18, 0xC0}, 0},
        {{0xC5, 0xF8, 0x77}, 0},
        {{0xD4, 0x0A}, 0},
        {{0xEA, 1, 2, 3, 4, 5, 6}, 0},
        {{0x66, 0xE8, 0x10, 0x00}, 0},                    // 16-bit near branch: CPUs differ
        {{0x67, 0x8B, 0x05, 0x10, 0x00, 0x00, 0x00}, 0},  // EIP-relative
        {{0x0F, 0x0B}, 0},
        {{0xF3, 0x0F, 0x3A, 0x0F, 0xC1, 0x08}, 0},
    };
    for (const Row& row : rows) {
        if (row.target && (*row.target > 0x300 || *row.target < -0x100)) {
            // A target outside the buffer only checks the decoding, not a copy that would not fit.
            std::vector<uint8_t> buffer(row.bytes);
            EXPECT_EQ(instructionLength(buffer.data(), CodeMode::k64), row.length);
            continue;
        }
        checkRow(row, CodeMode::k64);
    }
}

TEST(InstructionCopier, NativeIndirectJumpReportsTheAddressInItsSlot) {
    if (kNativeCodeMode != CodeMode::k64) {
        GTEST_SKIP() << "the slot of 32-bit code holds a 32-bit address";
    }
    alignas(8) uint8_t buffer[0x100] = {};
    const uint8_t jump[] = {0xFF, 0x25, 0x10, 0x00, 0x00, 0x00};  // jmp [rip+0x10]
    std::memcpy(buffer, jump, sizeof jump);
    const uint8_t* stored = buffer + 0x80;
    std::memcpy(buffer + sizeof jump + 0x10, &stored, sizeof stored);

    InstructionInfo info;
    ASSERT_EQ(copyInstruction(buffer + 0x40, buffer, &info), buffer + sizeof jump);
    EXPECT_EQ(info.target, stored);
    EXPECT_TRUE(info.endsFlow);
    EXPECT_FALSE(info.targetUnknown);
    InstructionInfo copied;
    ASSERT_NE(copyInstruction(nullptr, buffer + 0x40, &copied), nullptr);
    EXPECT_EQ(copied.target, stored) << "the copy reads the same slot";
}

// A short branch that no longer reaches its target from the copy becomes its rel32 form;
// loop and jecxz have none and are refused.
TEST(InstructionCopier, WidensShortBranchesThatNoLongerReach) {
    const struct {
        Bytes source;
        Bytes opcode;  // of the copy; empty when refused
    } cases[] = {
        {{0x74, 0x10}, {0x0F, 0x84}}, {{0x7C, 0xF0}, {0x0F, 0x8C}},
        {{0xEB, 0x10}, {0xE9}},       {{0x3E, 0x75, 0x10}, {0x3E, 0x0F, 0x85}},
        {{0xE3, 0x10}, {}},           {{0xE2, 0x10}, {}},
    };
    for (CodeMode mode : {CodeMode::k32, CodeMode::k64}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(hex(c.source));
            std::vector<uint8_t> buffer(0x10000, 0x90);
            uint8_t* source = buffer.data() + 0x100;
            uint8_t* destination = buffer.data() + 0x8000;
            std::memcpy(source, c.source.data(), c.source.size());

            InstructionInfo info;
            const uint8_t* next = copyInstruction(destination, source, &info, mode);
            if (c.opcode.empty()) {
                EXPECT_EQ(next, nullptr);
                EXPECT_EQ(destination[0], 0x90);
                continue;
            }
            ASSERT_EQ(next, source + c.source.size());
            EXPECT_EQ(info.copyLength, c.opcode.size() + 4);
            EXPECT_EQ(0, std::memcmp(destination, c.opcode.data(), c.opcode.size()));
            InstructionInfo copied;
            ASSERT_EQ(copyInstruction(nullptr, destination, &copied, mode), destination + info.copyLength);
            EXPECT_EQ(copied.target, info.target);
            EXPECT_EQ(copied.sourceLength, info.copyLength);
        }
    }
}

TEST(InstructionCopier, NullSourceYieldsNull) {
    uint8_t destination[16] = {};
    EXPECT_EQ(copyInstruction(destination, nullptr), nullptr);
    EXPECT_EQ(instructionLength(nullptr), 0u);
}

}  // namespace
}  // namespace pellora
