/*
 * Checks that a mark is held from the creation of its HeldMark to its destruction, and that an
 * empty name is never held.
 */
#include "platform/AbstractSocketMark.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace pellora::detect {
namespace {

const QByteArray kMark = "__#_DOVI_EXIST_MUTEX_KEY_#__";

TEST(AbstractSocketMark, HeldExactlyWhileItsHolderLives) {
    const AbstractSocketMark mark;
    // The pid keeps test runs at the same time from sharing a name.
    const QByteArray name = kMark + QByteArray::number(QCoreApplication::applicationPid());
    EXPECT_FALSE(mark.isHeld(name));
    {
        const HeldMark holder(name);
        ASSERT_TRUE(holder.isHeld());
        EXPECT_TRUE(mark.isHeld(name));
        EXPECT_FALSE(mark.isHeld(name + "x"));
        // A second holder does not get it.
        EXPECT_FALSE(HeldMark(name).isHeld());
        // The failed second holder is destroyed by now; that must not release the first one's
        // mark.
        EXPECT_TRUE(mark.isHeld(name));
    }
    EXPECT_FALSE(mark.isHeld(name));
    EXPECT_FALSE(mark.isHeld(QByteArray()));
}

}  // namespace
}  // namespace pellora::detect
