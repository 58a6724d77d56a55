// The driver runs a whole detection in a process of its own, against loopback peers and the real
// kit, without a window or through the real one, and prints the run's detect log.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtEndian>

#include "DetectWorld.h"
#include "KitPeers.h"
#include "engine/Controller.h"

namespace pellora::detect {
namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The driver's environment: the world's settings and folders, no display.
QProcessEnvironment runEnvironment(test::DetectWorld& world) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELLORA_DETECT_CONFIG", world.settingsFile());
    environment.insert("XDG_DATA_HOME", world.path("xdg"));
    environment.insert("APPDATA", world.appData());
    environment.insert("LOCALAPPDATA", world.localAppData());
    environment.remove("DISPLAY");
    return environment;
}

TEST(DetectRun, PrintsTheDetectLogOfOneRun) {
    test::KitPeers::instance();
    test::DetectWorld world;
    world.installSuite();
    // The machine's clock is only read, but no time server is asked either.
    world.set("time/servers", "");
    QProcess run;
    run.setProcessEnvironment(runEnvironment(world));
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

// Through the real window on the offscreen platform: the log, then the result page's grab.
TEST(DetectRun, WithTheWindowSavesTheResultPageAfterTheLog) {
    test::KitPeers::instance();
    test::DetectWorld world;
    world.installSuite();
    world.set("time/servers", "");
    QProcessEnvironment environment = runEnvironment(world);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    const QString screenshot = world.path("result.png");
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(PELLORA_DETECT_RUN, {"--window=" + screenshot});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString errors = QString::fromUtf8(run.readAllStandardError());
    ASSERT_EQ(run.exitCode(), 0) << errors.toStdString();

    const QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split("\r\n");
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines.front().endsWith(u("<开始检测>")));
    EXPECT_TRUE(lines.join('\n').contains(u("连接域名127.0.0.1 登录成功")));
    EXPECT_EQ(lines.last(), "result page: " + screenshot + "\n");
    // The window, not a stand-in, asked for the repairs: the launcher was opened.
    EXPECT_TRUE(errors.contains("open: " + QUrl(Controller::kLauncherUrl).toString()))
        << errors.toStdString();
    // A PNG of the whole window (width and height from its header).
    QFile png(screenshot);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    const QByteArray header = png.read(24);
    ASSERT_EQ(header.size(), 24);
    EXPECT_TRUE(header.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(qFromBigEndian<quint32>(header.constData() + 16), 260u);
    EXPECT_EQ(qFromBigEndian<quint32>(header.constData() + 20), 630u);
}

}  // namespace
}  // namespace pellora::detect
