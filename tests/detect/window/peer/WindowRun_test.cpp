// Whole detection runs through the real frameless window, driven by the real controller against
// the loopback peers and the kit, on an X server of the test's own: what the result page shows,
// the contact dialog beside it, the message box while an office program is open, and screenshots
// of each saved in the build folder for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "ChildProgram.h"
#include "DetectWorld.h"
#include "WindowRun.h"
#include "detect/ui/WidgetChecks.h"
#include "engine/Controller.h"
#include "platform/XcbWindowList.h"
#include "ui/ContactDialog.h"
#include "ui/MainWindow2.h"
#include "ui/MyMessageBox.h"

namespace pellora::detect {
namespace {

using test::DetectWorld;
using test::LaunchingOpener;

// What the X server shows may take a while on a busy machine; the wait ends as soon as it does.
constexpr int kDisplayWaitMs = 20000;

const char kFirewallOn[] =
    "table inet filter {\n chain input { type filter hook input priority 0; policy drop; }\n}\n";

QString u(const char* text) {
    return QString::fromUtf8(text);
}

QStringList lines(std::initializer_list<const char*> texts) {
    QStringList all;
    for (const char* text : texts) {
        all << MainWindow2::kLinePrefix + u(text);
    }
    return all;
}

QString screenshotPath(const QString& name) {
    const QDir folder(QStringLiteral(PELLORA_SCREENSHOT_DIR));
    folder.mkpath(QStringLiteral("."));
    return folder.filePath(name + QStringLiteral(".png"));
}

// The texts of the numbered labels NAME1 ... NAMEcount that the window shows.
QStringList shownLines(const MainWindow2& window, const QString& name, int count) {
    QStringList shown;
    for (int k = 1; k <= count; ++k) {
        const auto* label = window.findChild<QLabel*>(name + QString::number(k));
        if (label != nullptr && label->isVisibleTo(&window) && !label->text().isEmpty()) {
            shown << label->text();
        }
    }
    return shown;
}

// The one shown top-level widget of the type; null when there is none.
template <class Widget>
Widget* shownTopLevel() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* shown = qobject_cast<Widget*>(top); shown != nullptr && shown->isVisible()) {
            return shown;
        }
    }
    return nullptr;
}

struct WindowCase {
    const char* name;
    std::function<void(DetectWorld&)> prepare;
    const char* status;
    QStringList repaired;
    QStringList manual;
    QStringList unrepaired;
    bool suiteInstalled = true;
};

void PrintTo(const WindowCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowRunTest : public testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override {
        if (!test::NamespacedFirewall::isAvailable()) {
            GTEST_SKIP() << "the firewall is read in a network namespace of the test's own";
        }
    }
};

TEST_P(WindowRunTest, ResultPageShowsWhatTheRunFound) {
    const WindowCase& c = GetParam();
    DetectWorld world;
    world.display = qgetenv("DISPLAY");
    if (c.suiteInstalled) {
        world.installSuite();
    }
    if (c.prepare) {
        c.prepare(world);
    }
    Controller::Options options = world.options();
    const DetectSettings settings = options.settings;
    const std::shared_ptr<IUrlOpener> opener = options.opener;
    Controller controller(std::move(options));
    MainWindow2 window(settings, opener);
    window.attach(controller);

    test::WindowRun run(controller, window);
    QStringList stages;
    run.atStage = [&](const QString& stage, const QImage& grab) {
        stages << stage;
        EXPECT_TRUE(grab.save(screenshotPath(QStringLiteral("window-run-%1-%2").arg(c.name, stage))));
    };
    ASSERT_TRUE(run.run(120000));
    EXPECT_EQ(stages, QStringList({"start", "mid-run", "result"}));

    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.findChild<QLabel*>("diagnosisStatusLabel")->text(), u(c.status));
    EXPECT_EQ(shownLines(window, "successRepairDetail", 3), c.repaired);
    EXPECT_EQ(shownLines(window, "manualRepairDetail", 2), c.manual);
    EXPECT_EQ(shownLines(window, "noRepairDetail", 11), c.unrepaired);
    test::expectReadable(&window);
    // The run has ended: no panel shows its part as still under way.
    const QImage loading = QImage(":/image/loading16px.png").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(loading.isNull());
    for (const char* status :
         {"localNetworkStatus", "jovNetworkStatus", "systemEnvironmentStatus", "jovEnvironmentStatus"}) {
        const QImage shown =
            window.findChild<QLabel*>(status)->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_NE(shown, loading) << status;
    }

    // The contact dialog beside the result page, on the same display, with the deployment's contacts.
    QTest::mouseClick(window.findChild<QPushButton*>("contactButton"), Qt::LeftButton);
    auto* dialog = shownTopLevel<ContactDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, kDisplayWaitMs));
    EXPECT_EQ(dialog->findChild<QLabel*>("label_6")->text(), "support@pellora.test");
    EXPECT_EQ(dialog->findChild<QLabel*>("label_8")->text(), "123456789");
    EXPECT_EQ(dialog->findChild<QLabel*>("label_10")->text(), "400-000-0000");
    test::expectReadable(dialog);
    EXPECT_TRUE(dialog->grab().save(screenshotPath(QStringLiteral("window-run-%1-contact").arg(c.name))));
    QTest::mouseClick(window.findChild<QPushButton*>("closeButton"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(dialog->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, WindowRunTest,
    testing::Values(WindowCase{"NothingFound", {}, "诊断完成", {}, {}, {}},
                    // The proxy is cleared by the repairs; the firewall is the user's to change.
                    // No test account: the sign-in was not tried, which is no finding.
                    WindowCase{"SignInNotTested",
                               [](DetectWorld& world) { world.set("test_account/name", ""); },
                               "诊断完成",
                               {},
                               {},
                               {}},
                    WindowCase{"FirewallAndUpdateProxy",
                               [](DetectWorld& world) {
                                   world.firewallRules = kFirewallOn;
                                   world.setUpdateProxy();
                               },
                               "修复结束",
                               lines({"升级代理修复完成"}),
                               lines({"防火墙拦截"}),
                               {}},
                    // Two of the cloud service's hosts do not answer; the network repair hands the maker's
                    // proxy to the cloud service, the network and the firewall are the user's.
                    WindowCase{"HostsUnreachableFirewallOn",
                               [](DetectWorld& world) {
                                   world.set("cloud_hosts/dovi", DetectWorld::closedUrl("/dovi"));
                                   world.set("cloud_hosts/notice", DetectWorld::closedUrl("/notice"));
                                   world.firewallRules = kFirewallOn;
                               },
                               "修复结束", lines({"Jov网络修复完成"}),
                               lines({"云服务网络异常", "防火墙拦截"}), lines({"无法连通Jov云服务"})},
                    // Every check fails (no office suite installed, the cloud service never starts): only
                    // the update proxy is repaired.
                    WindowCase{
                        "EveryProblem",
                        [](DetectWorld& world) {
                            world.set("local_network/reference_urls",
                                      QStringList({DetectWorld::closedUrl("/reference"),
                                                   DetectWorld::closedUrl("/www.reference")}));
                            world.set("cloud_hosts/account", DetectWorld::closedUrl("/account"));
                            world.set("cloud_hosts/account_addresses", "192.0.2.1, 192.0.2.2");
                            world.set("cloud_hosts/notice", DetectWorld::closedUrl("/notice"));
                            world.set("storage_hosts/urls", QStringList({DetectWorld::closedUrl("/cdn"),
                                                                         world.webUrl("/storage")}));
                            world.set("test_account/password", "wrong12345");
                            world.useProxy();
                            world.setTimeAnswers({});
                            world.set("time/answer_timeout_ms", 300);
                            world.startProgram("360tray.exe", world.path("elsewhere"));
                            world.firewallRules = kFirewallOn;
                            world.setUpdateProxy();
                            world.opener().service = LaunchingOpener::Service::Never;
                        },
                        "修复结束", lines({"Jov网络修复失败", "云服务进程启动修复失败", "升级代理修复完成"}),
                        lines({"云服务网络异常", "防火墙拦截"}),
                        lines({"未连接到网络", "无法连通Jov云服务", "使用pellora登录失败", "本地系统时间异常",
                               "安全软件存在", "注册表异常", "安装目录不完整", "账号缓存文件被加密",
                               "云服务未能启动"}),
                        false}),
    [](const auto& info) { return std::string(info.param.name); });

// An office program's window is open when the program starts: the message box asks to close it;
// once it is closed, Retry shows the window.
TEST(WindowStart, MessageBoxWhileAnOfficeProgramIsOpenThenRetryShowsTheWindow) {
    DetectWorld world;
    world.display = qgetenv("DISPLAY");
    world.installSuite();
    auto office = std::make_unique<test::ChildProgram>("jov.exe", QStringList{"--window=mapped"},
                                                       world.display, world.path("elsewhere"));
    ASSERT_TRUE(office->isReady());
    const qint64 officePid = office->pid();

    Controller::Options options = world.options();
    QStringList asked;
    options.retryPrompt = [&](const QString& title, const QString& text) {
        asked << text;
        // The box runs its own event loop; it is looked at, and answered, from inside it.
        QTimer::singleShot(0, [&] {
            auto* box = shownTopLevel<MyMessageBox>();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(box, kDisplayWaitMs));
            EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
            test::expectReadable(box);
            EXPECT_TRUE(box->grab().save(screenshotPath("window-start-message-box")));
            // The user closes the office program; its window has gone from the display before Retry.
            office.reset();
            const XcbWindowList windows(world.display);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    const std::vector<qint64> pids =
                        windows.visibleWindowProcesses().value_or(std::vector<qint64>());
                    return std::find(pids.begin(), pids.end(), officePid) == pids.end();
                },
                kDisplayWaitMs));
            QTest::mouseClick(box->findChild<QPushButton*>("retryButton"), Qt::LeftButton);
        });
        return MyMessageBox::askRetry(title, text);
    };
    const DetectSettings settings = options.settings;
    const std::shared_ptr<IUrlOpener> opener = options.opener;
    Controller controller(std::move(options));
    MainWindow2 window(settings, opener);
    window.attach(controller);

    EXPECT_TRUE(window.checkBeforeShow());
    EXPECT_EQ(asked, QStringList({u("有Jov Office应用程序实例 jov.exe 在运行，请关闭后重试！")}));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, kDisplayWaitMs));
    EXPECT_EQ(shownTopLevel<MyMessageBox>(), nullptr);
    window.close();
}

}  // namespace
}  // namespace pellora::detect
