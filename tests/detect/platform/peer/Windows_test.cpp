// The window list of a display of the test's own, with windows of child programs.
#include "platform/XcbWindowList.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>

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
              std::optional(std::vector<qint64>({upper.pid(), lower.pid()})));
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
              std::optional(std::vector<qint64>({first.pid(), second.pid()})));
}

// Without a display that answers, the windows cannot be listed: that is not a screen without
// windows.
TEST(XcbWindowList, NoDisplayMeansTheWindowsCannotBeListed) {
    // A display number nothing serves.
    EXPECT_EQ(XcbWindowList(":4711").visibleWindowProcesses(), std::nullopt);
    EXPECT_EQ(XcbWindowList("no-such-host.invalid/unix:0").visibleWindowProcesses(), std::nullopt);
    test::XvfbServer x;
    ASSERT_TRUE(x.isRunning());
    EXPECT_EQ(XcbWindowList(x.display()).visibleWindowProcesses(), std::optional(std::vector<qint64>()));
}

// The session's display, as the program reads it: in a Wayland session the X display holds only
// the windows of X programs, so the list cannot be read there; without a display neither.
TEST(XcbWindowList, SessionDisplayIsReadOnlyOutsideAWaylandSession) {
    test::XvfbServer x;
    ASSERT_TRUE(x.isRunning());
    test::ChildProgram writer("jov.exe", {"--window=mapped"}, x.display());
    ASSERT_TRUE(writer.isReady()) << writer.errorOutput().toStdString();
    const QString listed = QString::number(writer.pid());
    const struct {
        QMap<QString, QString> environment;
        QString answer;
    } cases[] = {
        {{{"DISPLAY", x.display()}}, listed},
        {{{"DISPLAY", x.display()}, {"XDG_SESSION_TYPE", "x11"}}, listed},
        {{{"DISPLAY", x.display()}, {"WAYLAND_DISPLAY", "wayland-0"}}, "unreadable"},
        {{{"DISPLAY", x.display()}, {"XDG_SESSION_TYPE", "wayland"}}, "unreadable"},
        {{}, "unreadable"},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) {
            environment.remove(name);
        }
        for (auto entry = c.environment.cbegin(); entry != c.environment.cend(); ++entry) {
            environment.insert(entry.key(), entry.value());
        }
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(DETECT_CHECK_TOOL, {"windows"});
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()).trimmed(), c.answer)
            << QStringList(c.environment.keys()).join(',').toStdString();
    }
}

}  // namespace
}  // namespace pellora::detect
