// The driver runs a whole detection in a process of its own, against loopback peers and the real
// kit, without a window or through the real one, and prints the run's detect log.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QtEndian>

#include <unistd.h>

#include "DetectWorld.h"
#include "KitPeers.h"
#include "engine/Controller.h"

namespace pellora::detect {
namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

const QString kLauncher =
    QStringLiteral("ubrdovi://type=openWebsite&jsStr=logintype:select|loginSrc:pellora");

// The world's office suite as the driver reaches it: its launcher through the desktop's opener
// program, its cloud service holding the world's mark. The driver looks for the service until it
// runs, as long as a busy machine may need.
void serveTheSuite(test::DetectWorld& world) {
    world.serveDesktopOpener();
    world.set("waits/cloud_service_ms", 100);
    world.set("waits/cloud_service_tries", 300);
}

QStringList runArguments(const test::DetectWorld& world, const QString& mode) {
    return {"--cloud-service-mark=" + QString::fromLatin1(world.markName()), mode};
}

// Starts the driver. Without a display it takes every office program running on the machine as
// open, and other tests run programs of those names meanwhile: where it can, it runs in a process
// namespace of its own, seeing only itself and what it starts.
void startRun(QProcess& run, const QStringList& arguments) {
    if (::geteuid() == 0 && QFile::exists("/usr/bin/unshare")) {
        run.start(
            "/usr/bin/unshare",
            QStringList{"--pid", "--fork", "--mount-proc", "--kill-child", PELLORA_DETECT_RUN} + arguments);
    } else {
        run.start(PELLORA_DETECT_RUN, arguments);
    }
}

// Runs the driver; the world answers its opener in this thread's event loop meanwhile.
bool runToItsEnd(QProcess& run) {
    return QTest::qWaitFor([&] { return run.state() == QProcess::NotRunning; }, 120000);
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
    serveTheSuite(world);
    QProcess run;
    run.setProcessEnvironment(runEnvironment(world));
    startRun(run, runArguments(world, "--signals"));
    ASSERT_TRUE(runToItsEnd(run));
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
    EXPECT_TRUE(lines.contains(u("云服务进程可以正常启动")));
    // The log lies in the user's data folder; the launcher's address reached the suite as written.
    EXPECT_TRUE(QFile::exists(world.path("xdg/pellora-detect/detect_log.txt")));
    EXPECT_EQ(world.opener().launched, QStringList{kLauncher});
    EXPECT_TRUE(errors.contains("open: " + kLauncher)) << errors.toStdString();
    EXPECT_TRUE(errors.contains("send_end_detect"));
}

// Through the real window on the offscreen platform: the log, then the result page's grab.
TEST(DetectRun, WithTheWindowSavesTheResultPageAfterTheLog) {
    test::KitPeers::instance();
    test::DetectWorld world;
    world.installSuite();
    world.set("time/servers", "");
    serveTheSuite(world);
    QProcessEnvironment environment = runEnvironment(world);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    const QString screenshot = world.path("result.png");
    QProcess run;
    run.setProcessEnvironment(environment);
    startRun(run, runArguments(world, "--window=" + screenshot));
    ASSERT_TRUE(runToItsEnd(run));
    const QString errors = QString::fromUtf8(run.readAllStandardError());
    ASSERT_EQ(run.exitCode(), 0) << errors.toStdString();

    const QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split("\r\n");
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines.front().endsWith(u("<开始检测>")));
    const QString log = lines.join('\n');
    EXPECT_TRUE(log.contains(u("连接域名127.0.0.1 登录成功")));
    EXPECT_TRUE(log.contains(u("云服务进程可以正常启动"))) << log.toStdString();
    // The page's status line, then the grab's path.
    EXPECT_TRUE(lines.last().startsWith("result: ")) << lines.last().toStdString();
    EXPECT_TRUE(lines.last().endsWith("\nresult page: " + screenshot + "\n")) << lines.last().toStdString();
    EXPECT_EQ(world.opener().launched, QStringList{kLauncher});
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
