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

TEST(XcbWindowList, NoDisplayMeansNoWindows) {
    // A display number nothing serves.
    EXPECT_TRUE(XcbWindowList(":4711").visibleWindowProcesses().empty());
    EXPECT_TRUE(XcbWindowList("no-such-host.invalid/unix:0").visibleWindowProcesses().empty());
}

}  // namespace
}  // namespace pellora::detect
