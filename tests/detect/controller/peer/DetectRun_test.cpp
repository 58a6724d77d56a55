// The windowless driver runs a whole detection in a process of its own, against loopback peers
// and the real kit, and prints the run's detect log.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "DetectWorld.h"
#include "KitPeers.h"
#include "engine/Controller.h"

namespace pellora::detect {
namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

TEST(DetectRun, PrintsTheDetectLogOfOneRun) {
    test::KitPeers::instance();
    test::DetectWorld world;
    world.installSuite();
    // The machine's clock is only read, but no time server is asked either.
    world.set("time/servers", "");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELLORA_DETECT_CONFIG", world.settingsFile());
    environment.insert("XDG_DATA_HOME", world.path("xdg"));
    environment.insert("APPDATA", world.appData());
    environment.insert("LOCALAPPDATA", world.localAppData());
    environment.remove("DISPLAY");
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(PELLORA_DETECT_RUN, {"--signals"});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString errors = QString::fromUtf8(run.readAllStandardError());
    ASSERT_EQ(run.exitCode(), 0) << errors.toStdString();

    QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split("\r\n");
    for (QString& line : lines) {
        line = line.mid(22);
    }
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.front(), u("<开始检测>"));
    EXPECT_EQ(lines.mid(lines.size() - 3), QStringList({u("<结束检测>"), "", ""}));
    EXPECT_TRUE(lines.contains(u("连接域名127.0.0.1 登录成功"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(u("无法获取到网络时间")));
    EXPECT_TRUE(lines.contains(u("注册表正常")));
    EXPECT_TRUE(lines.contains(u("云服务进程不能正常启动")));
    // The log lies in the user's data folder; the launcher was asked for by its own address.
    EXPECT_TRUE(QFile::exists(world.path("xdg/pellora-detect/detect_log.txt")));
    EXPECT_TRUE(errors.contains("open: " + QUrl(Controller::kLauncherUrl).toString()))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains("send_end_detect"));
}

}  // namespace
}  // namespace pellora::detect
