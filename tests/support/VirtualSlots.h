#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

// The order of the virtual slots a host binary calls through, read from pointers to members.
namespace pellora::test {

// The vtable slot a pointer to a virtual member function names. Under the Itanium C++ ABI, which
// g++ and clang use on Linux, such a pointer holds 1 + the slot's byte offset in the vtable; the
// virtual destructor takes two slots (complete and deleting), so the first operation after it is
// slot 2.
template <typename Member>
std::ptrdiff_t slotOf(Member member) {
    struct Representation {
        std::ptrdiff_t pointer;
        std::ptrdiff_t adjustment;
    } representation;
    static_assert(sizeof(Member) == sizeof(Representation), "an Itanium pointer to member function");
    std::memcpy(&representation, &member, sizeof representation);
    EXPECT_EQ(representation.pointer % static_cast<std::ptrdiff_t>(sizeof(void*)), 1)
        << "not a virtual member";
    return (representation.pointer - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// The slots the operations take, first to last.
inline void expectConsecutiveSlots(const std::vector<std::ptrdiff_t>& slots, std::ptrdiff_t first = 2) {
    for (size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(slots[i], first + static_cast<std::ptrdiff_t>(i)) << "operation " << i + 1;
    }
}

}  // namespace pellora::test
