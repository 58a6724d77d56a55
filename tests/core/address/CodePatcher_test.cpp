#include "core/address/CodePatcher.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "core/address/CodeProtectGuard.h"
#include "core/address/NearCodePage.h"
#include "support/ThreadProbe.h"

namespace pellora {
namespace {

#if defined(__x86_64__)

using Bytes = std::vector<uint8_t>;
using IntFunction = long (*)(int);

long replacement(int value) {
    return 1000 + value;
}

const void* replacementCode() {
    return reinterpret_cast<const void*>(&replacement);
}

// Test functions written into an executable page, with trampoline slots further along it.
class CodePatcherTest : public ::testing::Test {
protected:
    static constexpr size_t kFunction = 0x000;
    static constexpr size_t kTrampoline = 0x800;  // too far for a copied short branch

    void SetUp() override {
        page_ = NearCodePage::mapNear(replacementCode());
        ASSERT_NE(page_, nullptr);
    }

    uint8_t* put(size_t offset, const Bytes& code) {
        uint8_t* at = page_->data() + offset;
        CodeProtectGuard guard(at, code.size());
        EXPECT_TRUE(guard.isWritable());
        std::memcpy(at, code.data(), code.size());
        return at;
    }

    uint8_t* function() const { return page_->data() + kFunction; }
    uint8_t* trampoline() const { return page_->data() + kTrampoline; }
    static long call(const uint8_t* code, int value) {
        return reinterpret_cast<IntFunction>(const_cast<uint8_t*>(code))(value);
    }

    std::unique_ptr<NearCodePage> page_;
};

// Each function ignores or tests its argument; the trampoline must give the original's answer
// while the patched function gives the replacement's.
TEST_F(CodePatcherTest, PatchedFunctionRunsTheDetourAndTheTrampolineTheOriginal) {
    const struct {
        const char* name;
        Bytes code;
        long (*expected)(int);
        bool makesCalls = false;  // the trampoline can never be filled again
    } cases[] = {
        {"mov eax, 42; ret", {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3}, [](int) { return 42L; }},
        {"endbr64 first",
         {0xF3, 0x0F, 0x1E, 0xFA, 0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3},
         [](int) { return 42L; }},
        // mov rax, [rip+0x39] reads the constant at offset 0x40.
        {"RIP-relative load",
         {0x48, 0x8B, 0x05, 0x39, 0x00, 0x00, 0x00, 0xC3},
         [](int) { return 0x1122334455667788L; }},
        // test edi, edi; je +6 (to the second mov); mov eax, 1; ret; mov eax, 2; ret
        {"short branch leaving the moved bytes",
         {0x85, 0xFF, 0x74, 0x06, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xC3, 0xB8, 0x02, 0x00, 0x00, 0x00, 0xC3},
         [](int value) { return value == 0 ? 2L : 1L; }},
        // call +0x1B (to offset 0x20: mov eax, 41; ret); add eax, 1; ret
        {"call in the prologue",
         {0xE8, 0x1B, 0x00, 0x00, 0x00, 0x83, 0xC0, 0x01, 0xC3},
         [](int) { return 42L; },
         true},
    };
    const Bytes constant = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    const Bytes helper = {0x31, 0xC0, 0xB8, 0x29, 0x00, 0x00, 0x00, 0xC3};  // at 0x20: ...; mov eax, 41; ret
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(kFunction, Bytes(0x80, 0xCC));
        put(kFunction, c.code);
        put(0x40, constant);
        put(0x1E, helper);
        const Bytes original(function(), function() + 0x40);
        for (int value : {0, 3}) {
            ASSERT_EQ(call(function(), value), c.expected(value)) << "the test function itself";
        }

        ASSERT_EQ(installDetour(trampoline(), function(), replacementCode()), DetourResult::kOk);
        EXPECT_EQ(function()[0], 0xE9);
        EXPECT_EQ(trampolineMakesCalls(trampoline()), c.makesCalls);
        for (int value : {0, 3}) {
            EXPECT_EQ(call(function(), value), 1000 + value);
            EXPECT_EQ(call(trampoline(), value), c.expected(value));
        }

        ASSERT_EQ(removeDetour(trampoline(), replacementCode()), DetourResult::kOk);
        EXPECT_EQ(Bytes(function(), function() + 0x40), original);
        for (int value : {0, 3}) {
            EXPECT_EQ(call(function(), value), c.expected(value));
            EXPECT_EQ(call(trampoline(), value), c.expected(value)) << "the trampoline stays usable";
        }
    }
}

// Attaches that cannot be done safely leave the function's bytes as they were.
TEST_F(CodePatcherTest, RefusedAttachLeavesTheFunctionUntouched) {
    const struct {
        const char* name;
        Bytes code;
        DetourResult expected;
    } cases[] = {
        {"returns within 5 bytes", {0x31, 0xC0, 0xC3, 0x90, 0x90, 0x90, 0x90}, DetourResult::kTooShort},
        {"ret at once", {0xC3, 0x90, 0x90, 0x90, 0x90, 0x90}, DetourResult::kTooShort},
        {"jumps away within 5 bytes", {0xB0, 0x01, 0xEB, 0x10, 0x90, 0x90, 0x90}, DetourResult::kTooShort},
        {"unknown instruction", {0x55, 0x0F, 0x0B, 0x90, 0x90, 0x90}, DetourResult::kUnknownInstruction},
        {"invalid in 64-bit code", {0x06, 0x90, 0x90, 0x90, 0x90, 0x90}, DetourResult::kUnknownInstruction},
        // je +1 skips the nop and lands on the mov, which the patch overwrites.
        {"branch into the patched bytes",
         {0x74, 0x01, 0x90, 0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3},
         DetourResult::kBranchIntoPatch},
        {"jecxz that cannot reach from the trampoline",
         {0xE3, 0x10, 0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3},
         DetourResult::kOutOfReach},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(kFunction, Bytes(0x40, 0x90));
        put(kFunction, c.code);
        const Bytes original(function(), function() + 0x40);
        EXPECT_EQ(installDetour(trampoline(), function(), replacementCode()), c.expected);
        EXPECT_EQ(Bytes(function(), function() + 0x40), original);
        EXPECT_EQ(removeDetour(trampoline(), replacementCode()), DetourResult::kInvalidHandle)
            << "no half-made patch is left in the slot";
    }
    EXPECT_EQ(installDetour(nullptr, function(), replacementCode()), DetourResult::kInvalidArgument);
    EXPECT_EQ(installDetour(trampoline(), nullptr, replacementCode()), DetourResult::kInvalidArgument);
}

TEST_F(CodePatcherTest, RemovalChecksThatThePatchIsStillItsOwn) {
    put(kFunction, {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3});
    const Bytes original(function(), function() + 6);
    EXPECT_EQ(removeDetour(trampoline(), replacementCode()), DetourResult::kInvalidHandle);

    ASSERT_EQ(installDetour(trampoline(), function(), replacementCode()), DetourResult::kOk);
    EXPECT_EQ(removeDetour(trampoline(), reinterpret_cast<const void*>(&call)), DetourResult::kInvalidAccess);
    EXPECT_EQ(function()[0], 0xE9) << "a refused removal leaves the patch";

    // Someone else's jump over the patch.
    put(kFunction, {0xE9, 0x00, 0x01, 0x00, 0x00});
    EXPECT_EQ(removeDetour(trampoline(), replacementCode()), DetourResult::kInvalidAccess);
    put(kFunction, {0xB8, 0x2A, 0x00, 0x00, 0x00});
    EXPECT_EQ(removeDetour(trampoline(), replacementCode()), DetourResult::kInvalidBlock);
    EXPECT_EQ(Bytes(function(), function() + 6), original);

    ASSERT_EQ(installDetour(trampoline(), function(), replacementCode()), DetourResult::kOk);
    ASSERT_EQ(removeDetour(trampoline(), replacementCode()), DetourResult::kOk);
    EXPECT_EQ(removeDetour(trampoline(), replacementCode()), DetourResult::kInvalidBlock)
        << "a second removal finds the original code";
    EXPECT_EQ(Bytes(function(), function() + 6), original);
}

// read(fd, buffer, count) whose syscall lies inside the bytes a patch replaces:
// xor eax, eax; syscall; nop; ret.
const Bytes kReadCode = {0x31, 0xC0, 0x0F, 0x05, 0x90, 0xC3};
constexpr size_t kSyscallOffset = 2;
using ReadFunction = long (*)(int, void*, size_t);

// A thread blocked in a read that code under test runs; the read ends when the byte is sent.
class BlockedReader {
public:
    explicit BlockedReader(const uint8_t* code) {
        if (pipe(fds_) != 0) {
            return;
        }
        thread_ = std::thread([this, code] {
            id_ = test::currentThreadId();
            result_ = reinterpret_cast<ReadFunction>(const_cast<uint8_t*>(code))(fds_[0], &received_, 1);
        });
        while (id_.load() == 0) {
            std::this_thread::yield();
        }
        test::waitUntilBlockedAt(id_, reinterpret_cast<uintptr_t>(code + kSyscallOffset + 2));
    }
    ~BlockedReader() {
        finish();
        close(fds_[0]);
        close(fds_[1]);
    }

    // Sends the byte and returns what the read returned.
    long finish() {
        if (thread_.joinable()) {
            EXPECT_EQ(write(fds_[1], "r", 1), 1);
            thread_.join();
        }
        return result_;
    }
    char received() const { return received_; }

private:
    int fds_[2] = {-1, -1};
    std::atomic<pid_t> id_{0};
    long result_ = -1;
    char received_ = 0;
    std::thread thread_;
};

// A thread stopped inside the bytes the jump replaces would resume in the middle of the jump: it
// goes on at its instruction's copy in the trampoline instead.
TEST_F(CodePatcherTest, ThreadInsideThePatchedBytesGoesOnInTheTrampoline) {
    put(kFunction, kReadCode);
    BlockedReader reader(function());
    ASSERT_EQ(installDetour(trampoline(), function(), replacementCode()), DetourResult::kOk);
    EXPECT_EQ(function()[0], 0xE9);
    EXPECT_EQ(reader.finish(), 1);
    EXPECT_EQ(reader.received(), 'r');
    EXPECT_EQ(removeDetour(trampoline(), replacementCode()), DetourResult::kOk);
}

// On removal a thread inside the trampoline goes back into the function, so the slot can be
// filled again (here with int3) without the thread ever running it.
TEST_F(CodePatcherTest, ThreadInsideTheTrampolineGoesBackOnRemoval) {
    put(kFunction, kReadCode);
    const Bytes original(function(), function() + kReadCode.size());
    ASSERT_EQ(installDetour(trampoline(), function(), replacementCode()), DetourResult::kOk);
    BlockedReader reader(trampoline());
    ASSERT_EQ(removeDetour(trampoline(), replacementCode()), DetourResult::kOk);
    EXPECT_EQ(Bytes(function(), function() + kReadCode.size()), original);
    put(kTrampoline, Bytes(kTrampolineSize, 0xCC));
    EXPECT_EQ(reader.finish(), 1);
    EXPECT_EQ(reader.received(), 'r');
}

// A thread that cannot be stopped (it blocks signals) might be anywhere: nothing is written, and
// the patch already in place stays.
TEST_F(CodePatcherTest, NothingIsWrittenWhileAThreadCannotBeStopped) {
    constexpr auto kTimeout = std::chrono::milliseconds(100);
    put(kFunction, {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3});
    const Bytes original(function(), function() + 6);
    {
        test::SignalBlockingThread blocking;
        EXPECT_EQ(installDetour(trampoline(), function(), replacementCode(), kTimeout),
                  DetourResult::kThreadsNotStopped);
        EXPECT_EQ(Bytes(function(), function() + 6), original);
        EXPECT_EQ(removeDetour(trampoline(), replacementCode()), DetourResult::kInvalidHandle)
            << "the slot holds no patch";
    }
    ASSERT_EQ(installDetour(trampoline(), function(), replacementCode()), DetourResult::kOk);
    const Bytes patched(function(), function() + 6);
    {
        test::SignalBlockingThread blocking;
        EXPECT_EQ(removeDetour(trampoline(), replacementCode(), kTimeout), DetourResult::kThreadsNotStopped);
        EXPECT_EQ(Bytes(function(), function() + 6), patched);
        EXPECT_EQ(call(function(), 3), 1003);
    }
    EXPECT_EQ(removeDetour(trampoline(), replacementCode()), DetourResult::kOk);
    EXPECT_EQ(Bytes(function(), function() + 6), original);
}

// A patch that has to stay while its detour goes away runs the original from then on.
TEST_F(CodePatcherTest, DisarmedPatchRunsTheOriginal) {
    put(kFunction, {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3});
    ASSERT_EQ(installDetour(trampoline(), function(), replacementCode()), DetourResult::kOk);
    ASSERT_EQ(call(function(), 3), 1003);
    ASSERT_TRUE(disarmDetour(trampoline()));
    EXPECT_EQ(function()[0], 0xE9) << "the jump stays";
    EXPECT_EQ(call(function(), 3), 42);
}

TEST_F(CodePatcherTest, ResolvesImportThunksAndJumps) {
    uint8_t* base = page_->data();
    // 0x100: jmp [rip+0xFA] -> slot at 0x200 holding 0x300; 0x300: jmp rel32 to 0x400.
    put(0x100, {0xFF, 0x25, 0xFA, 0x00, 0x00, 0x00});
    uint8_t* third = base + 0x300;
    Bytes slot(8);
    std::memcpy(slot.data(), &third, 8);
    put(0x200, slot);
    put(0x300, {0xE9, 0xFB, 0x00, 0x00, 0x00});
    // 0x500: endbr64; bnd jmp [rip+0x...] -> the same slot at 0x200.
    put(0x500, {0xF3, 0x0F, 0x1E, 0xFA, 0xF2, 0xFF, 0x25, 0xF5, 0xFC, 0xFF, 0xFF});
    put(0x600, {0xF3, 0x0F, 0x1E, 0xFA, 0x55});

    EXPECT_EQ(resolveJumpChain(base + 0x100, true), base + 0x400);
    EXPECT_EQ(resolveJumpChain(base + 0x100, false), base + 0x300);
    EXPECT_EQ(resolveJumpChain(base + 0x500, true), base + 0x400);
    EXPECT_EQ(resolveJumpChain(base + 0x600, true), base + 0x600) << "endbr of a real function is kept";
}

TEST_F(CodePatcherTest, WriteJumpFillsTheRestWithInt3) {
    put(0x100, Bytes(8, 0x90));
    uint8_t* at = page_->data() + 0x100;
    {
        CodeProtectGuard guard(at, 8);
        ASSERT_TRUE(guard.isWritable());
        EXPECT_FALSE(writeJump(at, at + 0x40, 4));
        EXPECT_EQ(at[0], 0x90) << "a refused jump writes nothing";
        ASSERT_TRUE(writeJump(at, at + 0x40, 7));
    }
    EXPECT_EQ(Bytes(at, at + 8), (Bytes{0xE9, 0x3B, 0x00, 0x00, 0x00, 0xCC, 0xCC, 0x90}));
}

TEST(NearCodePage, LiesWithinReachOfTheCodeItServes) {
    const void* code = reinterpret_cast<const void*>(&replacement);
    std::unique_ptr<NearCodePage> page = NearCodePage::mapNear(code);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->reaches(code));
    const int64_t distance = reinterpret_cast<intptr_t>(page->data()) - reinterpret_cast<intptr_t>(code);
    EXPECT_LT(distance < 0 ? -distance : distance, int64_t{1} << 31);
}

#else

TEST(CodePatcher, OtherCpusAreNeverPatched) {
    static uint8_t code[16] = {};
    EXPECT_EQ(installDetour(code, code, code), DetourResult::kUnsupportedCpu);
}

#endif

}  // namespace
}  // namespace pellora
