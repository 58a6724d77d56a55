// The waits of a run: they end when their time has passed or their condition holds, and say so
// when they end for another reason (stopped, or the application leaving its event loops) instead
// of passing for a wait whose time had passed.
#include "engine/LocalWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

namespace pellora::detect {
namespace {

// Long enough that no wait of these tests ends by its time unless it is meant to.
constexpr int kLong = 600000;

TEST(LocalWait, EndsByItsTimeOrItsCondition) {
    LocalWait wait;
    EXPECT_TRUE(wait.forMs(1));
    EXPECT_EQ(wait.until(
                  1, [] { return false; }, 1),
              LocalWait::End::TimeUp);
    EXPECT_EQ(wait.until(kLong, [] { return true; }), LocalWait::End::Held);

    // Events are delivered during the wait: the condition comes true through one.
    bool ready = false;
    QTimer::singleShot(0, [&] { ready = true; });
    EXPECT_EQ(wait.until(
                  kLong, [&] { return ready; }, 1),
              LocalWait::End::Held);
    EXPECT_FALSE(wait.isStopped());
}

TEST(LocalWait, AStopEndsTheWaitUnderWayAndEveryLaterOneUntilReset) {
    LocalWait wait;
    QTimer::singleShot(0, [&] { wait.stop(); });
    EXPECT_FALSE(wait.forMs(kLong));
    EXPECT_TRUE(wait.isStopped());
    EXPECT_FALSE(wait.forMs(kLong));
    EXPECT_EQ(wait.until(kLong, [] { return true; }), LocalWait::End::Stopped);

    // A wait inside another one: the stop ends both.
    wait.reset();
    bool inner = true;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { wait.stop(); });
        inner = wait.forMs(kLong);
    });
    EXPECT_EQ(wait.until(
                  kLong, [] { return false; }, 1),
              LocalWait::End::Stopped);
    EXPECT_FALSE(inner);

    wait.reset();
    EXPECT_TRUE(wait.forMs(1));
}

// The application quits while a wait runs (its last window was closed): the wait ends, says it
// was stopped, and so does every later one, although nothing called stop.
TEST(LocalWait, TheApplicationQuittingStopsIt) {
    LocalWait wait;
    LocalWait::End first = LocalWait::End::TimeUp;
    bool later = true;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        first = wait.until(
            kLong, [] { return false; }, 1);
        later = wait.forMs(kLong);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(first, LocalWait::End::Stopped);
    EXPECT_FALSE(later);
    EXPECT_TRUE(wait.isStopped());
}

}  // namespace
}  // namespace pellora::detect
