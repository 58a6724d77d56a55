// The window list of a display of the test's own, with windows of child programs.
#include "platform/XcbWindowList.h"

#include <gtest/gtest.h>

#include "ChildProgram.h"
#include "XvfbServer.h"

namespace pellora::detect {
namespace {

TEST(XcbWindowList, ListsProcessesOfViewableTopLevelWindowsTopmostFirst) {
    test::XvfbServer x;
    ASSERT_TRUE(x.isRunning());
    test::ChildProgram lower("jov.exe", {"--window=mapped"}, x.display());
    test::ChildProgram hidden("jovcalc.exe", {"--window=unmapped"}, x.display());
    test::ChildProgram inner("jovshow.exe", {"--window=child"}, x.display());
    test::ChildProgram upper("jovpdf.exe", {"--window=mapped"}, x.display());
    test::ChildProgram windowless("jovcloudsvr.exe", {}, x.display());
    for (test::ChildProgram* child : {&lower, &hidden, &inner, &upper, &windowless}) {
        ASSERT_TRUE(child->isReady()) << child->errorOutput().toStdString();
    }
    EXPECT_EQ(XcbWindowList(x.display()).visibleWindowProcesses(),
              std::vector<qint64>({upper.pid(), lower.pid()}));
}

// With a window manager, its stacking list gives the windows and their order.
TEST(XcbWindowList, FollowsTheWindowManagersStackingList) {
    test::XvfbServer x;
    ASSERT_TRUE(x.isRunning());
    test::ChildProgram first("jov.exe", {"--window=mapped"}, x.display());
    test::ChildProgram second("jovcalc.exe", {"--window=mapped"}, x.display());
    test::ChildProgram hidden("jovshow.exe", {"--window=unmapped"}, x.display());
    test::ChildProgram unmanaged("jovpdf.exe", {"--window=mapped"}, x.display());
    for (test::ChildProgram* child : {&first, &second, &hidden, &unmanaged}) {
        ASSERT_TRUE(child->isReady() && child->windowId() != 0) << child->errorOutput().toStdString();
    }
    // The first window is raised above the second; the last one is not a managed client.
    ASSERT_TRUE(x.setStacking({hidden.windowId(), second.windowId(), first.windowId()}));
    EXPECT_EQ(XcbWindowList(x.display()).visibleWindowProcesses(),
              std::vector<qint64>({first.pid(), second.pid()}));
}

TEST(XcbWindowList, NoDisplayMeansNoWindows) {
    // A display number nothing serves.
    EXPECT_TRUE(XcbWindowList(":4711").visibleWindowProcesses().empty());
    EXPECT_TRUE(XcbWindowList("no-such-host.invalid/unix:0").visibleWindowProcesses().empty());
}

}  // namespace
}  // namespace pellora::detect
