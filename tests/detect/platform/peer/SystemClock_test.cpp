// The real clock is only read here; setting it is tried only by a user who may not.
#include "platform/SystemClock.h"

#include <gtest/gtest.h>

#include <QFile>

#include "Namespaces.h"

namespace pellora::detect {
namespace {

// CAP_SYS_TIME (bit 25) in the effective set, as the kernel reports it.
bool effectiveSysTime() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("CapEff:")) {
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> 25 & 1) != 0;
        }
    }
    return false;
}

TEST(SystemClock, ReadsTheTimeAndKnowsWhetherItMaySetIt) {
    const SystemClock clock;
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QDateTime now = clock.nowUtc();
    EXPECT_EQ(now.timeSpec(), Qt::UTC);
    EXPECT_LE(before.msecsTo(now), 5000);
    EXPECT_GE(before.msecsTo(now), -5);
    EXPECT_EQ(clock.maySetTime(), effectiveSysTime());
}

TEST(SystemClock, UserWithoutTheRightNeitherMayNorDoesSetIt) {
    if (!test::canRunUnprivileged()) {
        GTEST_SKIP() << "only root can run the clock as another user";
    }
    const test::UnprivilegedRun run = test::runUnprivileged(DETECT_CHECK_TOOL, {"clock"});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.output.trimmed(), "may=0 set=0");
}

}  // namespace
}  // namespace pellora::detect
