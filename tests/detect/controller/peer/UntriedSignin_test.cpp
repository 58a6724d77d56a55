// A test sign-in that cannot be tried (no test account, as the shipped settings have it, or no kit
// to try it with) is not a failed one: whole runs on a machine where everything else is fine, with
// the office suite's programs and a stand-in of its cloud service, and the window's stand-in
// asking for the repairs as the window would.
#include <gtest/gtest.h>

#include <QTest>

#include <functional>

#include "DetectWorld.h"
#include "HeadlessWindow.h"
#include "KitPeers.h"
#include "XvfbServer.h"
#include "engine/Controller.h"

namespace pellora::detect {
namespace {

using test::DetectWorld;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The world's programs that run, as "pid path".
QStringList runningPrograms(DetectWorld& world) {
    QStringList programs;
    for (const ProcessInfo& process : world.processes().processes()) {
        programs << QString::number(process.pid) + " " + QString::fromUtf8(process.executable);
    }
    return programs;
}

TEST(UntriedSignin, NoFindingNoRepairAndNothingChanged) {
    const struct {
        const char* name;
        std::function<void(DetectWorld&, Controller::Options&)> arrange;
        QString line;
    } cases[] = {
        {"no test account",
         [](DetectWorld& world, Controller::Options& options) {
             world.set("test_account/name", "");
             world.set("test_account/password", "");
             options = world.options();
         },
         u("未配置测试账号，无法测试登录")},
        {"the kit cannot be loaded",
         [](DetectWorld& world, Controller::Options& options) {
             options = world.options();
             options.kitLibrary = world.path("nowhere/libpellora.so");
         },
         u("未能加载pellora组件，无法测试登录")},
    };
    // A display to list the windows on: where they cannot be listed, no office program is ended.
    test::XvfbServer x;
    ASSERT_TRUE(x.isRunning());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DetectWorld world;
        world.display = x.display();
        world.installSuite();
        Controller::Options options;
        c.arrange(world, options);
        ASSERT_TRUE(world.startProgram("jov.exe", world.installRoot()).isReady());
        ASSERT_TRUE(world
                        .startProgram("jovcloudsvr.exe", world.suiteFolder() + "/service",
                                      {"--mark=" + QString::fromLatin1(world.markName())})
                        .isReady());
        const QByteArray settingsBefore = test::readFile(world.registry().filePath());
        const int signinsBefore = test::KitPeers::instance().signinRequests();

        Controller controller(std::move(options));
        // The cloud service's check of step 9 restarts it: what runs once the checks have ended is
        // what must still run at the end.
        QStringList afterChecks;
        QObject::connect(&controller, &Controller::send_jov_environment_detect_end,
                         [&] { afterChecks = runningPrograms(world); });
        // Connected after the line above, so the programs are listed before the repairs.
        test::HeadlessWindow window(controller);
        ASSERT_TRUE(controller.startDetect());
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isIdle(); }, 120000));

        const QStringList received = window.received();
        for (const char* signal :
             {"send_pellora_login_detect_success", "send_pellora_login_detect_failed",
              "send_jov_network_repair_success(true)", "send_jov_network_repair_success(false)"}) {
            EXPECT_FALSE(received.contains(signal)) << signal;
        }
        EXPECT_FALSE(window.problems().contains("login")) << window.problems().join(", ").toStdString();
        EXPECT_EQ(window.repairsAsked(), "1 1 0");

        // The one line that says why, and none of an attempt.
        const QStringList log = world.logLines();
        EXPECT_EQ(log.count(c.line), 1);
        for (const QString& line : log) {
            EXPECT_FALSE(line.startsWith(u("尝试登陆")) || line.startsWith(u("代理登陆")) ||
                         line.startsWith(u("设置Trevassa云代理")))
                << line.toStdString();
        }
        EXPECT_EQ(log.mid(log.size() - 2), QStringList({u("<结束检测>"), ""}));
        EXPECT_EQ(test::KitPeers::instance().signinRequests(), signinsBefore);

        // The suite's settings file is as it was, byte for byte, and no repair touched a program.
        EXPECT_EQ(test::readFile(world.registry().filePath()), settingsBefore);
        EXPECT_FALSE(afterChecks.isEmpty());
        EXPECT_EQ(runningPrograms(world), afterChecks);
        EXPECT_EQ(world.opener().launched.size(), 1) << "only the check of step 9 started the service";
    }
}

}  // namespace
}  // namespace pellora::detect
