// Whole detection runs through the real frameless window, driven by the real controller against
// the loopback peers and the kit, on an X server of the test's own: what the result page shows,
// and screenshots of each run saved in the build folder for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "DetectWorld.h"
#include "WindowRun.h"
#include "detect/ui/WidgetChecks.h"
#include "engine/Controller.h"
#include "ui/ContactDialog.h"
#include "ui/MainWindow2.h"

namespace pellora::detect {
namespace {

using test::DetectWorld;

const char kFirewallOn[] =
    "table inet filter {\n chain input { type filter hook input priority 0; policy drop; }\n}\n";

QString screenshotPath(const QString& name) {
    const QDir folder(QStringLiteral(PELLORA_SCREENSHOT_DIR));
    folder.mkpath(QStringLiteral("."));
    return folder.filePath(name + QStringLiteral(".png"));
}

// The texts of the numbered labels NAME1 ... NAMEcount that the window shows.
QStringList shownLines(const MainWindow2& window, const QString& name, int count) {
    QStringList lines;
    for (int k = 1; k <= count; ++k) {
        const auto* label = window.findChild<QLabel*>(name + QString::number(k));
        if (label != nullptr && label->isVisibleTo(&window) && !label->text().isEmpty()) {
            lines << label->text();
        }
    }
    return lines;
}

struct WindowCase {
    const char* name;
    std::function<void(DetectWorld&)> prepare;
    const char* status;
    QStringList repaired;
    QStringList manual;
    QStringList unrepaired;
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
    world.installSuite();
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
    EXPECT_EQ(window.findChild<QLabel*>("diagnosisStatusLabel")->text(), QString::fromUtf8(c.status));
    EXPECT_EQ(shownLines(window, "successRepairDetail", 3), c.repaired);
    EXPECT_EQ(shownLines(window, "manualRepairDetail", 2), c.manual);
    EXPECT_EQ(shownLines(window, "noRepairDetail", 11), c.unrepaired);
    test::expectReadable(&window);

    // The contact dialog beside the result page, on the same display.
    QTest::mouseClick(window.findChild<QPushButton*>("contactButton"), Qt::LeftButton);
    ContactDialog* dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* shown = qobject_cast<ContactDialog*>(top); shown != nullptr && shown->isVisible()) {
            dialog = shown;
        }
    }
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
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
                    WindowCase{"FirewallAndUpdateProxy",
                               [](DetectWorld& world) {
                                   world.firewallRules = kFirewallOn;
                                   world.setUpdateProxy();
                               },
                               "修复结束",
                               {QString::fromUtf8("· 升级代理修复完成")},
                               {QString::fromUtf8("· 防火墙拦截")},
                               {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pellora::detect
