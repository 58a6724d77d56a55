// Closing the window ends the detection, as the program runs it: the window's close button while
// the application's event loop runs and quits on the last window closed. Whatever the run was
// doing, nothing of it runs afterwards: no further check, no repair, and the waits under way do
// not end as if their time had passed. The machine is one where the cloud service never comes up
// again, so a run that went on would end its programs and delete its plug-in folders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "DetectWorld.h"
#include "engine/Controller.h"
#include "platform/IUrlOpener.h"
#include "ui/MainWindow2.h"

namespace pellora::detect {
namespace {

using test::DetectWorld;
using test::LaunchingOpener;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Opens through the world's opener, then tells the test of a program address it handed on.
class WatchedOpener : public IUrlOpener {
public:
    WatchedOpener(std::shared_ptr<IUrlOpener> inner, std::function<void(const QString&)> launched)
        : inner_(std::move(inner)), launched_(std::move(launched)) {}
    bool open(const QUrl& url) override { return inner_->open(url); }
    bool openAsWritten(const QString& address) override {
        const bool ok = inner_->openAsWritten(address);
        launched_(address);
        return ok;
    }

private:
    std::shared_ptr<IUrlOpener> inner_;
    std::function<void(const QString&)> launched_;
};

// What a run may change on the machine.
struct Machine {
    QByteArray settings;
    QStringList programs;
    QStringList plugins;
    int looks = 0;
    QStringList log;
};

Machine machineOf(DetectWorld& world) {
    Machine machine;
    machine.settings = test::readFile(world.registry().filePath());
    for (const ProcessInfo& process : world.processes().processes()) {
        machine.programs << QString::number(process.pid) + " " + QString::fromUtf8(process.executable);
    }
    QDirIterator entries(world.pluginPool(), QDir::AllEntries | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        machine.plugins << entries.next();
    }
    machine.plugins.sort();
    machine.looks = world.mark().looks();
    machine.log = world.logLines();
    return machine;
}

enum class When { DuringStep1, DuringCloudServiceWait, BeforeRepairView };

struct CloseCase {
    const char* name;
    When when;
    // How the last line written before the close begins.
    const char* lastLine;
};

void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowClose : public testing::TestWithParam<CloseCase> {
protected:
    void TearDown() override { QApplication::setQuitOnLastWindowClosed(false); }
};

TEST_P(WindowClose, NothingOfTheRunRunsAfterIt) {
    const CloseCase& c = GetParam();
    DetectWorld world;
    world.display = qgetenv("DISPLAY");
    world.installSuite();
    for (const char* folder : {"dovi_1/a", "trpt_2", "keep/b"}) {
        ASSERT_TRUE(QDir().mkpath(world.pluginPool() + "/" + folder));
    }
    // The cloud service of the launcher never comes up; closed during its wait, the wait is long.
    world.opener().service = LaunchingOpener::Service::Never;
    world.set("waits/cloud_service_ms", c.when == When::DuringCloudServiceWait ? 60000 : 20);
    world.set("waits/plugin_folder_ms", 20);
    // In step 1 the window is closed once the first host has not answered, the next one's probe
    // under way.
    if (c.when == When::DuringStep1) {
        world.set("cloud_hosts/account", DetectWorld::closedUrl("/account"));
    }
    ASSERT_TRUE(world.startProgram("jov.exe", world.installRoot()).isReady());
    ASSERT_TRUE(world
                    .startProgram("jovcloudsvr.exe", world.suiteFolder() + "/service",
                                  {"--mark=" + QString::fromLatin1(world.markName())})
                    .isReady());

    Machine atClose;
    bool closed = false;
    MainWindow2* shown = nullptr;
    const auto closeWindow = [&] {
        if (closed || shown == nullptr) {
            return;
        }
        closed = true;
        atClose = machineOf(world);
        QTest::mouseClick(shown->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
    };

    Controller::Options options = world.options();
    options.opener = std::make_shared<WatchedOpener>(options.opener, [&](const QString& address) {
        if (c.when == When::DuringCloudServiceWait && address.startsWith(QLatin1String("ubrdovi:"))) {
            // Delivered inside the wait that follows.
            QTimer::singleShot(0, shown, closeWindow);
        }
    });
    const DetectSettings settings = options.settings;
    const std::shared_ptr<IUrlOpener> opener = options.opener;
    auto controller = std::make_unique<Controller>(std::move(options));
    // Connected before the window's slots, so the close comes before what the window does.
    if (c.when == When::DuringStep1) {
        QObject::connect(controller.get(), &Controller::send_jov_cloud_service_hosts_cannot_connect,
                         controller.get(), [&] { QTimer::singleShot(0, shown, closeWindow); });
    }
    if (c.when == When::BeforeRepairView) {
        QObject::connect(controller.get(), &Controller::send_jov_environment_detect_end, controller.get(),
                         closeWindow);
    }
    auto window = std::make_unique<MainWindow2>(settings, opener);
    window->attach(*controller);
    shown = window.get();

    // As the program runs: the window shown, its start button pressed, the application's loop
    // running until the last window is closed.
    QApplication::setQuitOnLastWindowClosed(true);
    ASSERT_TRUE(window->checkBeforeShow());
    QTimer::singleShot(0, window.get(), [&] {
        QTest::mouseClick(window->findChild<QPushButton*>("startButton"), Qt::LeftButton);
    });
    // Only a stop for a run that never closes.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    limit.start(150000);
    EXPECT_EQ(QApplication::exec(), 0);
    ASSERT_TRUE(closed);
    // The program ends: the window goes first, then the controller.
    window.reset();
    controller.reset();

    const Machine atEnd = machineOf(world);
    EXPECT_EQ(atEnd.settings, atClose.settings);
    EXPECT_EQ(atEnd.programs, atClose.programs);
    EXPECT_EQ(atEnd.plugins, atClose.plugins);
    EXPECT_EQ(atEnd.looks, atClose.looks) << "no look for the cloud service after the close";
    EXPECT_EQ(atClose.plugins.size(), 5);
    // The run found what it found up to the close; after it, only its end.
    ASSERT_FALSE(atClose.log.isEmpty());
    EXPECT_TRUE(atClose.log.last().startsWith(u(c.lastLine))) << atClose.log.last().toStdString();
    EXPECT_EQ(atEnd.log.mid(atClose.log.size()), QStringList({u("检测已停止"), u("<结束检测>"), ""}));
}

INSTANTIATE_TEST_SUITE_P(Runs, WindowClose,
                         testing::Values(CloseCase{"DuringStep1", When::DuringStep1, "无法连接到"},
                                         CloseCase{"DuringCloudServiceWait", When::DuringCloudServiceWait,
                                                   "进程jovcloudsvr.exe存在"},
                                         CloseCase{"BeforeRepairView", When::BeforeRepairView,
                                                   "云服务进程不能正常启动"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pellora::detect
