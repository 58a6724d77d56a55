/*
 * Plays scripted detection events through a ScriptedController into a MainWindow2 and compares
 * what the window shows with expected texts, images, geometry and opened pages. The table kRuns
 * holds whole runs; one parameterised test checks the result page of each, and other tests replay
 * some rows to look at progress, restart, repair views and closing. The fixture attaches the
 * controller to the window, play sends the events, and the repairs run nested inside the window's
 * own repair request, before the event that led to it has finished. A separate layout test uses no
 * controller and calls the window's slots itself, in the order a run would report them. Widgets
 * are found by object name, so renaming one in the form breaks the tests that name it.
 */
#include "ui/MainWindow2.h"

#include "detect/ui/ScriptedController.h"
#include "detect/ui/UrlCapture.h"
#include "detect/ui/WidgetChecks.h"
#include "engine/DetectSettings.h"
#include "ui/ContactDialog.h"
#include "ui/DesktopUrlOpener.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

namespace pellora::detect {
namespace {

using test::ScriptedController;

// Both help addresses are written out in full and must begin with the helpDesk value of
// testSettings. The clicked button's page is compared with them as a string, so the article number
// and the trailing empty parameter have to match too.
const QString kNetworkHelp = QStringLiteral("https://help.example.test/hc/articles/43566?api_name=");
const QString kFirewallHelp = QStringLiteral("https://help.example.test/hc/articles/84440?api_name=");

// Settings shared by every window built here. The expected addresses depend on them, and
// ContactAndCloseButtons expects the first support value in the dialog, so a change here has to be
// carried over to those checks.
DetectSettings testSettings() {
    DetectSettings settings;
    settings.pages.feedbackServer = QStringLiteral("https://feedback.example.test:9703");
    settings.pages.helpDesk = QStringLiteral("https://help.example.test");
    settings.support = {QStringLiteral("help@pellora.example"), QStringLiteral("123456789"),
                        QStringLiteral("000-1234-5678")};
    return settings;
}

// Builds the expected address with DetectPages from the same settings the window gets. A test that
// compares with it proves that the button opens this page, not that the address itself is spelled
// correctly. It is called while kRuns is initialised, before main, so it must not need a
// QApplication.
QString feedbackPage() {
    return DetectPages(testSettings().pages).feedbackPage().toString();
}

// Adds the bullet the window puts before each listed line, so the tables can hold plain texts. An
// empty list stays empty, which matches a panel or list without lines.
QStringList withPrefix(const QStringList& lines) {
    QStringList prefixed;
    for (const QString& line : lines) {
        prefixed << QStringLiteral("· ") + line;
    }
    return prefixed;
}

// Everything the user can see of a window, widget by widget, to compare two windows.
std::map<QString, QString> snapshot(QWidget* window) {
    std::map<QString, QString> seen;
    // The key shares the map with the object names, so a child named "window" would overwrite the
    // window's size.
    seen[QStringLiteral("window")] = QStringLiteral("%1x%2").arg(window->width()).arg(window->height());
    // The search is recursive, so widgets inside panels and lists are covered as well as the
    // direct children.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Unnamed widgets have no stable key, and names starting with "qt_" belong to Qt's own
        // helper widgets. Both are left out of the comparison.
        if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_"))) {
            continue;
        }
        const QRect g = widget->geometry();
        // Asks whether the widget would show with the window shown, so a widget inside a hidden
        // panel counts as hidden even if it was not hidden itself.
        const bool visible = widget->isVisibleTo(window);
        // Position, size and state come first, for example "20,50 220x40 shown enabled". The
        // coordinates are relative to the widget's parent, so moving a panel changes the panel's
        // entry but not those of its children.
        QString state = QStringLiteral("%1,%2 %3x%4 %5 %6")
                            .arg(g.x())
                            .arg(g.y())
                            .arg(g.width())
                            .arg(g.height())
                            .arg(visible ? "shown" : "hidden")
                            .arg(widget->isEnabled() ? "enabled" : "disabled");
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // The text of a hidden label is left out, so a leftover text that nobody can see does
            // not make two snapshots differ.
            if (visible) {
                state += QStringLiteral(" text=") + label->text();
            }
            // Records whether there is an image, not which one; two different icons in the same
            // label compare equal here. Tests that care about the picture use shows.
            state += label->pixmap().isNull() ? QStringLiteral(" no-image") : QStringLiteral(" image");
            // Style and tooltip are recorded for hidden labels too. That lets
            // RestartReturnsToTheStartView notice a text colour left behind on a line the start
            // view does not show.
            state +=
                QStringLiteral(" style=") + label->styleSheet() + QStringLiteral(" tip=") + label->toolTip();
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            state += QStringLiteral(" text=") + button->text();
        }
        seen[widget->objectName()] = state;
    }
    return seen;
}

// One detection run as the controller reports it, and what the window shows at its end.
struct ScriptedRun {
    // Becomes the test's name suffix, the text printed on failure and part of the screenshot's
    // file name, so it has to be unique and limited to ASCII letters, digits and underscores.
    const char* name;
    // The controller's events up to the end of the run; the repairs come inside the window's request.
    QStringList events;
    // Outcomes in the order network, cloud service process, update proxy. {true, false, true} in
    // SomeRepairsFailed leads to a finished network repair, a failed cloud service repair and a
    // finished proxy repair.
    ScriptedController::Repairs repairs;

    // The three flags of the window's request, in the same order as the repairs but not with the
    // same sense. The first two are true when nothing was wrong there, the third is true when an
    // update proxy was found. A run without findings therefore expects {true, true, false}, and
    // EveryProblem expects {false, false, true}.
    QList<bool> repairRequest;
    // Status line of the result page. It reads as a finished diagnosis when all three result lists
    // are empty and as a finished repair otherwise.
    QString status;
    const char* statusImage;
    // Problem lines of the four panels, and their status images.
    std::array<QStringList, 4> panelLines;
    // A panel with a problem shows the warning, one with just the untested sign-in shows the hint,
    // and the warning wins when both lines are present, as in HostsUnreachableSignInNotTested.
    std::array<const char*, 4> panelImages;
    // Repairs that were attempted, failed ones included; the ending of the text tells the two
    // apart. The order is network, cloud service, update proxy.
    QStringList repaired;
    // Entries the user must handle, unreachable hosts before the firewall. The buttons are
    // numbered by position, so button 1 opens the firewall help when the firewall is the sole
    // entry.
    QStringList manual;
    // Problems still present after the repairs. Unreachable hosts stay here even after a
    // successful network repair, while a blocking firewall appears under the manual entries
    // instead.
    QStringList unrepaired;
    // Geometry of widgets at the end of the run (panels keep theirs when hidden).
    std::vector<std::pair<const char*, QRect>> placed;
    // Buttons of the result page and the page each opens.
    std::vector<std::pair<const char*, QString>> opens;
    // Size for runs whose lists fit the form. EveryProblem overrides it because its foot is pushed
    // down by two pixels.
    QSize windowSize = QSize(260, 630);
};

// GoogleTest finds this overload through the namespace of ScriptedRun, so it must stay beside the
// type. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ScriptedRun& run, std::ostream* out) {
    *out << run.name;
}

// Has to be defined before kRuns: both are initialised at program start in the order they appear,
// and script reads this list while kRuns is being filled.
const QStringList kStart = {"start_detect_jov_process_exist(false)"};

// Wraps the given events between the start and end events of a normal run. The five events of
// NothingFound become seven. The names are plain ASCII, so the Latin-1 conversion loses nothing.
QStringList script(std::initializer_list<const char*> events) {
    QStringList all = kStart;
    for (const char* event : events) {
        all << QString::fromLatin1(event);
    }
    return all << QStringLiteral("end_detect");
}

// The problem lines of EveryProblem in panel order, minus the firewall: 1 + 2 + 3 + 5 lines are
// shown in the panels, and ten of those eleven end up here.
const QStringList kAllUnrepaired = {
    "未连接到网络",   "无法连通Jov云服务", "使用pellora登录失败", "本地系统时间异常",   "安全软件存在",
    "设置了升级代理", "注册表异常",        "安装目录不完整",      "账号缓存文件被加密", "云服务未能启动"};

// Other tests pick rows by index (0, 1, 7 and 8), so add new rows at the end or adjust those uses.
// Panel geometry follows from the line counts: a panel is 40 px high plus 20 px for each line, and
// the next one starts 5 px below it. In EveryProblem the first panel starts at 220 with one line,
// so it ends at 280 and the second starts at 285; with two lines that is 80 px high and the third
// starts at 370. Repeated events for the same problem add one line, not several.
const ScriptedRun kRuns[] = {
    {"NothingFound",
     script({"local_network_detect_success", "jov_cloud_service_hosts_detect_end",
             "pellora_login_detect_success", "system_environment_detect_end", "jov_environment_detect_end"}),
     {},
     {true, true, false},
     "诊断完成",
     "greenSuccess24px",
     {},
     {"success16px", "success16px", "success16px", "success16px"},
     {},
     {},
     {},
     {{"diagnosisStatusWidget", {20, 50, 220, 40}},
      {"diagnosisStatusIcon", {50, 10, 24, 24}},
      {"diagnosisStatusLabel", {80, 10, 171, 20}},
      {"noProblemWidget", {0, 100, 261, 191}},
      {"footWidget", {0, 530, 261, 101}},
      {"locaNetworkWidget", {20, 220, 220, 40}},
      {"jovEnvironmentWidget", {20, 355, 220, 40}}},
     {{"feedbackButton", feedbackPage()}}},
    {"EveryProblem",
     script({"local_network_detect_failed", "jov_cloud_service_hosts_cannot_connect",
             "jov_cloud_service_hosts_cannot_connect", "jov_cloud_service_hosts_cannot_connect",
             "jov_cloud_service_hosts_detect_end", "pellora_login_detect_failed", "date_detect_failed",
             "virus_detect_failed", "firewall_detect_failed", "system_environment_detect_end",
             "update_proxy_detect_failed", "regedit_detect_failed", "regedit_detect_failed",
             "install_folder_detect_failed", "encrypt_detect_failed", "cloud_service_process_detect_failed",
             "jov_environment_detect_end"}),
     {false, false, false},
     {false, false, true},
     "修复结束",
     "whiteSuccess24px",
     {QStringList{"未连接到网络"},
      {"无法连通Jov云服务", "使用pellora登录失败"},
      {"本地系统时间异常", "安全软件存在", "防火墙拦截"},
      {"设置了升级代理", "注册表异常", "安装目录不完整", "账号缓存文件被加密", "云服务未能启动"}},
     {"warning16px", "warning16px", "warning16px", "warning16px"},
     {"Jov网络修复失败", "云服务进程启动修复失败", "升级代理修复失败"},
     {"云服务网络异常", "防火墙拦截"},
     kAllUnrepaired,
     // Each panel below the one before it, 5 px apart, each status icon beside its first line.
     {{"locaNetworkWidget", {20, 220, 220, 60}},
      {"jovNetworkWidget", {20, 285, 220, 80}},
      {"systemEnvironmentWidget", {20, 370, 220, 100}},
      {"jovEnvironmentWidget", {20, 475, 220, 140}},
      {"localNetworkStatus", {190, 30, 16, 16}},
      {"jovNetworkStatus", {190, 30, 16, 16}},
      {"systemEnvironmentStatus", {190, 30, 16, 16}},
      {"jovEnvironmentStatus", {190, 30, 16, 16}},
      {"diagnosisStatusWidget", {20, 50, 220, 40}},
      {"successRepairWidget", {0, 90, 261, 110}},
      {"successRepairChildWidget", {20, 30, 221, 70}},
      {"manualRepairWidget", {0, 200, 261, 91}},
      {"manualRepairChildWidget", {20, 30, 221, 51}},
      {"noRepairWidget", {0, 291, 261, 241}},
      {"noRepairChildWidget", {20, 30, 221, 211}},
      // The longest lists need two more pixels than the form leaves: the window grows.
      {"footWidget", {0, 532, 261, 101}}},
     {{"manualRepairButton1", kNetworkHelp},
      {"manualRepairButton2", kFirewallHelp},
      {"feedbackButton", feedbackPage()}},
     QSize(260, 632)},
    {"HostsUnreachableFirewallOn",
     script({"local_network_detect_success", "jov_cloud_service_hosts_cannot_connect",
             "jov_cloud_service_hosts_cannot_connect", "jov_cloud_service_hosts_detect_end",
             "pellora_login_detect_success", "firewall_detect_failed", "system_environment_detect_end",
             "jov_environment_detect_end"}),
     {true, true, true},
     {false, true, false},
     "修复结束",
     "whiteSuccess24px",
     {QStringList{}, {"无法连通Jov云服务"}, {"防火墙拦截"}, {}},
     {"success16px", "warning16px", "warning16px", "success16px"},
     {"Jov网络修复完成"},
     {"云服务网络异常", "防火墙拦截"},
     {"无法连通Jov云服务"},
     {{"jovNetworkWidget", {20, 265, 220, 60}},
      {"systemEnvironmentWidget", {20, 330, 220, 60}},
      {"jovEnvironmentWidget", {20, 395, 220, 40}},
      {"successRepairWidget", {0, 90, 261, 70}},
      {"manualRepairWidget", {0, 160, 261, 91}},
      {"noRepairWidget", {0, 251, 261, 61}},
      {"footWidget", {0, 530, 261, 101}}},
     {{"manualRepairButton1", kNetworkHelp}, {"manualRepairButton2", kFirewallHelp}}},
    // Hosts reachable: the sign-in's line is the panel's first, and the panels below move by it once.
    {"SignInFailedHostsReachable",
     script({"local_network_detect_success", "jov_cloud_service_hosts_detect_end",
             "pellora_login_detect_failed", "system_environment_detect_end", "jov_environment_detect_end"}),
     {true, true, true},
     {false, true, false},
     "修复结束",
     "whiteSuccess24px",
     {QStringList{}, {"使用pellora登录失败"}, {}, {}},
     {"success16px", "warning16px", "success16px", "success16px"},
     {"Jov网络修复完成"},
     {},
     {"使用pellora登录失败"},
     {{"jovNetworkWidget", {20, 265, 220, 60}},
      {"jovNetworkStatus", {190, 30, 16, 16}},
      {"systemEnvironmentWidget", {20, 330, 220, 40}},
      {"jovEnvironmentWidget", {20, 375, 220, 40}},
      {"successRepairWidget", {0, 90, 261, 70}},
      {"noRepairWidget", {0, 160, 261, 61}}},
     {{"feedbackButton", feedbackPage()}}},
    // The problem is gone before the result page is built.
    {"OnlyUpdateProxyCleared",
     script({"local_network_detect_success", "jov_cloud_service_hosts_detect_end",
             "pellora_login_detect_success", "system_environment_detect_end", "update_proxy_detect_failed",
             "jov_environment_detect_end"}),
     {true, true, true},
     {true, true, true},
     "诊断完成",
     "greenSuccess24px",
     {QStringList{}, {}, {}, {"设置了升级代理"}},
     {"success16px", "success16px", "success16px", "warning16px"},
     {},
     {},
     {},
     {{"noProblemWidget", {0, 100, 261, 191}}},
     {}},
    {"CloudServiceNotRestarted",
     script({"local_network_detect_success", "jov_cloud_service_hosts_detect_end",
             "pellora_login_detect_success", "system_environment_detect_end",
             "cloud_service_process_detect_failed", "jov_environment_detect_end"}),
     {true, false, true},
     {true, false, false},
     "修复结束",
     "whiteSuccess24px",
     {QStringList{}, {}, {}, {"云服务未能启动"}},
     {"success16px", "success16px", "success16px", "warning16px"},
     {"云服务进程启动修复失败"},
     {},
     {"云服务未能启动"},
     {{"successRepairWidget", {0, 90, 261, 70}}, {"noRepairWidget", {0, 160, 261, 61}}},
     {}},
    // Repairs that worked and one that failed, each line with its own icon.
    {"SomeRepairsFailed",
     script({"local_network_detect_success", "jov_cloud_service_hosts_cannot_connect",
             "jov_cloud_service_hosts_detect_end", "pellora_login_detect_success",
             "system_environment_detect_end", "update_proxy_detect_failed",
             "cloud_service_process_detect_failed", "jov_environment_detect_end"}),
     {true, false, true},
     {false, false, true},
     "修复结束",
     "whiteSuccess24px",
     {QStringList{}, {"无法连通Jov云服务"}, {}, {"设置了升级代理", "云服务未能启动"}},
     {"success16px", "warning16px", "success16px", "warning16px"},
     {"Jov网络修复完成", "云服务进程启动修复失败", "升级代理修复完成"},
     {"云服务网络异常"},
     {"无法连通Jov云服务", "云服务未能启动"},
     {{"successRepairWidget", {0, 90, 261, 110}}, {"manualRepairWidget", {0, 200, 261, 71}}},
     {{"manualRepairButton1", kNetworkHelp}}},
    // The sign-in could not be tried: the panel says so beside the hint, and nothing is found.
    {"SignInNotTested",
     script({"local_network_detect_success", "jov_cloud_service_hosts_detect_end",
             "pellora_login_detect_skipped", "system_environment_detect_end", "jov_environment_detect_end"}),
     {},
     {true, true, false},
     "诊断完成",
     "greenSuccess24px",
     {QStringList{}, {"未测试登录"}, {}, {}},
     {"success16px", "hint16px", "success16px", "success16px"},
     {},
     {},
     {},
     {{"jovNetworkWidget", {20, 265, 220, 60}},
      {"jovNetworkStatus", {190, 30, 16, 16}},
      {"systemEnvironmentWidget", {20, 330, 220, 40}},
      {"jovEnvironmentWidget", {20, 375, 220, 40}},
      {"noProblemWidget", {0, 100, 261, 191}}},
     {{"feedbackButton", feedbackPage()}}},
    // Below the hosts' line, and the panel keeps its warning.
    {"HostsUnreachableSignInNotTested",
     script({"local_network_detect_success", "jov_cloud_service_hosts_cannot_connect",
             "jov_cloud_service_hosts_detect_end", "pellora_login_detect_skipped",
             "system_environment_detect_end", "jov_environment_detect_end"}),
     {true, true, true},
     {false, true, false},
     "修复结束",
     "whiteSuccess24px",
     {QStringList{}, {"无法连通Jov云服务", "未测试登录"}, {}, {}},
     {"success16px", "warning16px", "success16px", "success16px"},
     {"Jov网络修复完成"},
     {"云服务网络异常"},
     {"无法连通Jov云服务"},
     {{"jovNetworkWidget", {20, 265, 220, 80}},
      {"jovNetworkStatus", {190, 30, 16, 16}},
      {"systemEnvironmentWidget", {20, 350, 220, 40}},
      {"jovEnvironmentWidget", {20, 395, 220, 40}}},
     {{"manualRepairButton1", kNetworkHelp}}},
    // Nothing left that the program could list: only the manual entry.
    {"FirewallOnly",
     script({"local_network_detect_success", "jov_cloud_service_hosts_detect_end",
             "pellora_login_detect_success", "firewall_detect_failed", "system_environment_detect_end",
             "jov_environment_detect_end"}),
     {true, true, true},
     {true, true, false},
     "修复结束",
     "whiteSuccess24px",
     {QStringList{}, {}, {"防火墙拦截"}, {}},
     {"success16px", "success16px", "warning16px", "success16px"},
     {},
     {"防火墙拦截"},
     {},
     {{"manualRepairWidget", {0, 90, 261, 71}}, {"footWidget", {0, 530, 261, 101}}},
     {{"manualRepairButton1", kFirewallHelp}}},
};

// Holds one window already attached to a scripted controller. The window is not shown by the
// constructor, so tests that look at the screen call showWindow first, and CheckBeforeShow can
// watch the window decide for itself.
class MainWindow2Test : public ::testing::Test {
protected:
    MainWindow2Test() : window_(testSettings(), std::make_shared<DesktopUrlOpener>()) {
        window_.attach(controller_);
    }

    void showWindow() {
        window_.show();
        // Waits until the window system has really put the window on screen, so that mouse clicks
        // and screenshots do not race with its appearance.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // Sends the events one after another and stops at the first one the controller does not
    // accept, naming it. Repairs are not part of the list: they happen inside the call that emits
    // jov_environment_detect_end.
    void play(const QStringList& events) {
        for (const QString& event : events) {
            ASSERT_TRUE(controller_.emitEvent(event)) << event.toStdString();
        }
    }

    template <typename T = QWidget>
    T* child(const char* name) const {
        // Both name and type must match. A label looked up as a QPushButton is reported as not
        // found, just like a misspelled name.
        T* found = window_.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Compares pixels with the image in the application's resources. Both sides are brought to one
    // format first, because images with equal colours but different formats do not compare equal.
    bool shows(const char* label, const char* image) const {
        const QImage expected = QImage(QStringLiteral(":/image/%1.png").arg(QLatin1String(image)))
                                    .convertToFormat(QImage::Format_ARGB32);
        const QImage shown = child<QLabel>(label)->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        // A resource that does not exist loads as a null image, and so does an empty label.
        // Without the null check the two would compare equal and a misspelled image name could
        // pass.
        return !expected.isNull() && shown == expected;
    }

    // The texts of the numbered labels NAME1, NAME2, ... (or NAME alone) that show one in their
    // panel or list.
    QStringList lines(const char* name, int count) const {
        QStringList texts;
        for (int k = 1; k <= count; ++k) {
            // A count of 1 stands for a label without a number: localNetworkDetail is looked up as
            // it is, while a count of 2 for jovNetworkDetail gives jovNetworkDetail1 and
            // jovNetworkDetail2.
            const QByteArray numbered = count == 1 ? QByteArray(name) : name + QByteArray::number(k);
            const QLabel* label = child<QLabel>(numbered.constData());
            const QString text = label->text();
            // Visibility is asked relative to the label's parent, not the window. The result page
            // hides the four panels, yet their lines must still be readable here to check what the
            // run found.
            if (!text.isEmpty() && label->isVisibleTo(label->parentWidget())) {
                texts << text;
            }
        }
        return texts;
    }

    // Relative to the whole window, so a widget inside a hidden panel does not count as visible.
    bool visible(const char* name) const { return child(name)->isVisibleTo(&window_); }

    // The parts of the result page from top to bottom, the order in which expectStacked receives
    // them. Hidden parts are included, so the caller need not know which lists a run fills.
    QList<QWidget*> resultWidgets() const {
        QList<QWidget*> widgets;
        for (const char* name : {"diagnosisStatusWidget", "noProblemWidget", "successRepairWidget",
                                 "manualRepairWidget", "noRepairWidget", "footWidget"}) {
            widgets << child(name);
        }
        return widgets;
    }

    // Declared before the window so that it is built first and destroyed last; the window stays
    // attached to a live controller for its whole life.
    ScriptedController controller_;
    MainWindow2 window_;
};

// Joins the window fixture with one row of kRuns as parameter, so each row gets a fresh window and
// controller.
class MainWindow2RunTest : public MainWindow2Test, public ::testing::WithParamInterface<ScriptedRun> {};

TEST_P(MainWindow2RunTest, ShowsWhatTheRunFound) {
    const ScriptedRun& run = GetParam();
    showWindow();
    // Collects the pages the window opens. It has to live until the clicks at the end of the test.
    test::UrlCapture pages;
    // Must be set before the events are played, because the window's request uses these outcomes
    // in the middle of play.
    controller_.repairs = run.repairs;
    play(run.events);

    // One request is expected in every run, even when nothing was found; the flags then say that
    // there is nothing to repair.
    ASSERT_EQ(controller_.repairRequests.size(), 1);
    EXPECT_EQ(controller_.repairRequests[0], run.repairRequest);
    // Judged by the result lists, not by the events. OnlyUpdateProxyCleared does find a problem,
    // but its repair leaves all three lists empty, so it counts as nothing found.
    const bool nothingFound = run.repaired.isEmpty() && run.manual.isEmpty() && run.unrepaired.isEmpty();
    // The window reports back to the controller by itself when nothing was found; with entries on
    // the page no feedback is expected.
    EXPECT_EQ(controller_.feedbacks, nothingFound ? QList<bool>{true} : QList<bool>{});

    EXPECT_EQ(child<QLabel>("diagnosisStatusLabel")->text(), run.status);
    EXPECT_TRUE(shows("diagnosisStatusIcon", run.statusImage));
    EXPECT_FALSE(visible("startButton"));
    const char* panelNames[] = {"locaNetworkWidget", "jovNetworkWidget", "systemEnvironmentWidget",
                                "jovEnvironmentWidget"};
    const char* panelStatus[] = {"localNetworkStatus", "jovNetworkStatus", "systemEnvironmentStatus",
                                 "jovEnvironmentStatus"};
    // The number is how many detail labels the panel has in the form, as lines expects it.
    const std::pair<const char*, int> panelDetails[] = {{"localNetworkDetail", 1},
                                                        {"jovNetworkDetail", 2},
                                                        {"systemEnvironmentDetail", 3},
                                                        {"jovEnvironmentDetail", 5}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(panelNames[k]);
        // The panels are hidden on the result page, but their lines and icons keep the state of
        // the run and are still checked below.
        EXPECT_FALSE(visible(panelNames[k]));
        EXPECT_EQ(lines(panelDetails[k].first, panelDetails[k].second), withPrefix(run.panelLines[k]));
        EXPECT_TRUE(shows(panelStatus[k], run.panelImages[k]));
    }

    EXPECT_EQ(visible("noProblemWidget"), nothingFound);
    EXPECT_EQ(visible("successRepairWidget"), !run.repaired.isEmpty());
    EXPECT_EQ(visible("manualRepairWidget"), !run.manual.isEmpty());
    EXPECT_EQ(visible("noRepairWidget"), !run.unrepaired.isEmpty());
    EXPECT_TRUE(visible("footWidget"));
    // The count is the number of labels searched, not the number expected. A leftover text in a
    // later label would therefore show up as an extra line.
    EXPECT_EQ(lines("successRepairDetail", 3), withPrefix(run.repaired));
    EXPECT_EQ(lines("manualRepairDetail", 2), withPrefix(run.manual));
    EXPECT_EQ(lines("noRepairDetail", 11), withPrefix(run.unrepaired));
    // Buttons follow the number of manual entries: one entry shows button 1 alone, two show both.
    EXPECT_EQ(visible("manualRepairButton1"), run.manual.size() >= 1);
    EXPECT_EQ(visible("manualRepairButton2"), run.manual.size() >= 2);
    if (nothingFound) {
        EXPECT_TRUE(shows("noProblemChildIcon", "hint16px"));
    }
    if (!run.manual.isEmpty()) {
        EXPECT_TRUE(shows("manualRepairChildIcon", "hint16px"));
    }
    if (!run.unrepaired.isEmpty()) {
        EXPECT_TRUE(shows("noRepairChildIcon", "warning16px"));
    }
    // Beside each repair its outcome: the success icon, or the warning where the repair failed.
    const char* repairIcons[] = {"successRepairChildIcon", "successRepairChildIcon2",
                                 "successRepairChildIcon3"};
    for (int k = 0; k < 3; ++k) {
        if (k < run.repaired.size()) {
            // The window marks a failed repair in the text itself, so the expected icon is derived
            // from the line's ending.
            const bool failed = run.repaired[k].endsWith(QStringLiteral("失败"));
            // With the network repair done and the cloud service repair failed, as in
            // SomeRepairsFailed, the first icon is the success image and the second the warning.
            EXPECT_TRUE(shows(repairIcons[k], failed ? "warning16px" : "blueSuccess16px")) << repairIcons[k];
        } else if (k > 0) {
            // Unused second and third icons must be empty. The first one is not checked when there
            // are no repairs.
            EXPECT_TRUE(child<QLabel>(repairIcons[k])->pixmap().isNull()) << repairIcons[k];
        }
    }
    EXPECT_FALSE(child<QPushButton>("restartButton")->icon().isNull());
    EXPECT_FALSE(child<QPushButton>("contactButton")->icon().isNull());

    // The window's height is the top of the foot plus 100: 530 gives 630, and 532 in EveryProblem
    // gives 632.
    EXPECT_EQ(window_.size(), run.windowSize);
    // List heights grow by 20 px a line from 50 for repairs, 51 for manual entries and 41 for
    // unrepaired problems. EveryProblem has 3, 2 and 10 lines, so 110, 91 and 241 px starting at
    // 90 put the foot at 532. Shorter lists leave the foot at 530.
    for (const auto& [name, geometry] : run.placed) {
        EXPECT_EQ(child(name)->geometry(), geometry) << name;
    }
    test::expectStacked(resultWidgets());
    test::expectReadable(&window_);
    test::saveScreenshot(&window_, QStringLiteral("main-window-result-%1").arg(QLatin1String(run.name)));

    for (const auto& [button, page] : run.opens) {
        SCOPED_TRACE(button);
        // Cleared before each click, so the single page expected below belongs to this button and
        // not to an earlier one.
        pages.opened.clear();
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
        ASSERT_EQ(pages.opened.size(), 1);
        EXPECT_EQ(pages.opened[0].toString(), page);
    }
    // A run's end after its result page changes nothing.
    EXPECT_EQ(controller_.startRequests, 0);
}

// The run's name replaces the default index in the test name, which makes a single run easy to
// select with a filter.
INSTANTIATE_TEST_SUITE_P(Runs, MainWindow2RunTest, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// The start button counts up as the controller reports, through the repairs inside the window's
// request, and the status line tells detection from repair. Every event has its row, in each of
// its forms: the runs between them report each finding both ways and each repair both ways.
TEST_F(MainWindow2Test, ProgressFollowsTheEvents) {
    showWindow();
    const QString diagnosing = QStringLiteral("正在诊断 ...");
    const QString repairing = QStringLiteral("正在尝试修复 ...");
    const QString repaired = QStringLiteral("修复结束");
    const QString nothingFound = QStringLiteral("诊断完成");
    const QString officeOpen = QStringLiteral("请关闭Jov进程后重试");
    using Row = std::tuple<const char*, QString, QString>;
    // Each row lists the events as they finish, with the button's text and the status line right
    // after each. An event that contains others finishes after them, which is why the repair rows
    // stand before jov_environment_detect_end. The percentage falls back when repairs begin, from
    // 90% to 20% in the first run, and repeated events leave it where it was.
    const struct {
        const char* name;
        QStringList events;
        ScriptedController::Repairs repairs;
        std::vector<Row> expected;
    } runs[] = {
        {"every problem",
         kRuns[1].events,
         {false, true, false},
         {
             {"start_detect_jov_process_exist(false)", "12%", diagnosing},
             {"local_network_detect_failed", "23%", diagnosing},
             {"jov_cloud_service_hosts_cannot_connect", "30%", diagnosing},
             {"jov_cloud_service_hosts_cannot_connect", "30%", diagnosing},
             {"jov_cloud_service_hosts_cannot_connect", "30%", diagnosing},
             {"jov_cloud_service_hosts_detect_end", "40%", diagnosing},
             {"pellora_login_detect_failed", "45%", diagnosing},
             {"date_detect_failed", "50%", diagnosing},
             {"virus_detect_failed", "55%", diagnosing},
             {"firewall_detect_failed", "60%", diagnosing},
             {"system_environment_detect_end", "65%", diagnosing},
             {"update_proxy_detect_failed", "70%", diagnosing},
             {"regedit_detect_failed", "75%", diagnosing},
             {"regedit_detect_failed", "75%", diagnosing},
             {"install_folder_detect_failed", "80%", diagnosing},
             {"encrypt_detect_failed", "85%", diagnosing},
             {"cloud_service_process_detect_failed", "90%", diagnosing},
             {"jov_network_repair_success(false)", "20%", repairing},
             {"jov_network_repair_end", "30%", repairing},
             {"cloud_service_process_start_repair_success(true)", "30%", repairing},
             {"cloud_service_process_start_repair_end", "65%", repairing},
             {"update_proxy_repair_success(false)", "65%", repairing},
             {"update_proxy_repair_end", "96%", repaired},
             {"jov_environment_detect_end", "96%", repaired},
             {"end_detect", "96%", repaired},
         }},
        {"nothing found",
         kRuns[0].events,
         {},
         {
             {"start_detect_jov_process_exist(false)", "12%", diagnosing},
             {"local_network_detect_success", "23%", diagnosing},
             {"jov_cloud_service_hosts_detect_end", "40%", diagnosing},
             {"pellora_login_detect_success", "45%", diagnosing},
             {"system_environment_detect_end", "65%", diagnosing},
             {"jov_network_repair_end", "30%", repairing},
             {"cloud_service_process_start_repair_end", "65%", repairing},
             {"update_proxy_repair_end", "96%", nothingFound},
             {"jov_environment_detect_end", "96%", nothingFound},
             {"end_detect", "96%", nothingFound},
         }},
        {"repairs the other way",
         script({"local_network_detect_success", "jov_cloud_service_hosts_detect_end",
                 "pellora_login_detect_failed", "system_environment_detect_end", "update_proxy_detect_failed",
                 "cloud_service_process_detect_failed", "jov_environment_detect_end"}),
         {true, false, true},
         {
             {"start_detect_jov_process_exist(false)", "12%", diagnosing},
             {"local_network_detect_success", "23%", diagnosing},
             {"jov_cloud_service_hosts_detect_end", "40%", diagnosing},
             {"pellora_login_detect_failed", "45%", diagnosing},
             {"system_environment_detect_end", "65%", diagnosing},
             {"update_proxy_detect_failed", "70%", diagnosing},
             {"cloud_service_process_detect_failed", "90%", diagnosing},
             {"jov_network_repair_success(true)", "20%", repairing},
             {"jov_network_repair_end", "30%", repairing},
             {"cloud_service_process_start_repair_success(false)", "30%", repairing},
             {"cloud_service_process_start_repair_end", "65%", repairing},
             {"update_proxy_repair_success(true)", "65%", repairing},
             {"update_proxy_repair_end", "96%", repaired},
             {"jov_environment_detect_end", "96%", repaired},
             {"end_detect", "96%", repaired},
         }},
        {"sign-in not tested, hosts unreachable",
         kRuns[8].events,
         {},
         {
             {"start_detect_jov_process_exist(false)", "12%", diagnosing},
             {"local_network_detect_success", "23%", diagnosing},
             {"jov_cloud_service_hosts_cannot_connect", "30%", diagnosing},
             {"jov_cloud_service_hosts_detect_end", "40%", diagnosing},
             {"pellora_login_detect_skipped", "45%", diagnosing},
             {"system_environment_detect_end", "65%", diagnosing},
             {"jov_network_repair_success(true)", "20%", repairing},
             {"jov_network_repair_end", "30%", repairing},
             {"cloud_service_process_start_repair_end", "65%", repairing},
             {"update_proxy_repair_end", "96%", repaired},
             {"jov_environment_detect_end", "96%", repaired},
             {"end_detect", "96%", repaired},
         }},
        // Nothing runs: the start button keeps its text.
        {"office program open",
         {"start_detect_jov_process_exist(true)", "end_detect"},
         {},
         {
             {"start_detect_jov_process_exist(true)", MainWindow2::kStartText, officeOpen},
             {"end_detect", MainWindow2::kStartText, officeOpen},
         }},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        // One window serves all runs, so the result page of the previous run has to be cleared
        // first.
        window_.rece_restart_button_clicked();
        QStringList seen;
        // Called after each event, including the repair events the controller emits during the
        // window's request. The button's text is read even when the result page has hidden the
        // button.
        controller_.afterEvent = [this, &seen](const QString& event) {
            seen << event + QStringLiteral(" ") + child<QPushButton>("startButton")->text() +
                        QStringLiteral(" ") + child<QLabel>("diagnosisStatusLabel")->text();
        };
        controller_.repairs = run.repairs;
        play(run.events);
        // The hook refers to the list of this loop pass, so it must be removed before that list
        // goes out of scope.
        controller_.afterEvent = nullptr;

        // Builds lines in the same form as the recorded ones, such as the event's name, "23%" and
        // the status text separated by blanks.
        QStringList want;
        for (const auto& [event, progress, status] : run.expected) {
            want << QString::fromLatin1(event) + QStringLiteral(" ") + progress + QStringLiteral(" ") +
                        status;
        }
        // Comparing whole lists also catches an event that is missing, extra or out of order, not
        // just a wrong percentage.
        EXPECT_EQ(seen, want);
    }
}

// A repaired cloud service is no longer among the problems.
TEST_F(MainWindow2Test, RepairedCloudServiceIsNoLongerAProblem) {
    showWindow();
    // Just the cloud service repair succeeds. The other two fail, so the lists are not empty and
    // the checks look for single lines in them.
    controller_.repairs = {false, true, false};
    play(kRuns[1].events);
    EXPECT_FALSE(lines("noRepairDetail", 11).contains(QStringLiteral("· 云服务未能启动")));
    EXPECT_TRUE(lines("successRepairDetail", 3).contains(QStringLiteral("· 云服务进程启动修复完成")));
}

// Screens of a run for review: the start, the panels filling up, and the repair view.
TEST_F(MainWindow2Test, ViewsDuringARun) {
    showWindow();
    test::expectReadable(&window_);
    test::saveScreenshot(&window_, QStringLiteral("main-window-start"));
    EXPECT_EQ(child<QPushButton>("startButton")->text(), MainWindow2::kStartText);

    bool sawRepairView = false;
    // These views exist only while events are being delivered, so they are checked from inside the
    // hook rather than after play.
    controller_.afterEvent = [this, &sawRepairView](const QString& event) {
        // At this point three panels are finished and the last one is still waiting, which is why
        // its icon is the loading image.
        if (event == QLatin1String("system_environment_detect_end")) {
            EXPECT_FALSE(child<QPushButton>("startButton")->isEnabled());
            EXPECT_TRUE(shows("diagnosisStatusIcon", "diagnosing"));
            EXPECT_EQ(child("diagnosisStatusIcon")->pos(), QPoint(50, 10));
            EXPECT_EQ(child("diagnosisStatusLabel")->pos(), QPoint(80, 10));
            EXPECT_TRUE(shows("jovEnvironmentStatus", "loading16px"));
            EXPECT_TRUE(visible("localNetworkDetail"));
            test::expectStacked({child("locaNetworkWidget"), child("jovNetworkWidget"),
                                 child("systemEnvironmentWidget"), child("jovEnvironmentWidget")});
            test::expectReadable(&window_);
            test::saveScreenshot(&window_, QStringLiteral("main-window-mid-run"));
        }
        // The first repair step is done but the result page is not yet built, so the panels are
        // still on screen.
        if (event == QLatin1String("jov_network_repair_end")) {
            sawRepairView = true;
            EXPECT_TRUE(shows("diagnosisStatusIcon", "repairing"));
            // The icon and the label both move 20 px to the left for the repair status, from 50
            // and 80 to 30 and 60, keeping their distance of 30 px.
            EXPECT_EQ(child("diagnosisStatusIcon")->pos(), QPoint(30, 10));
            EXPECT_EQ(child("diagnosisStatusLabel")->pos(), QPoint(60, 10));
            EXPECT_TRUE(visible("jovEnvironmentWidget"));
            test::expectReadable(&window_);
            test::saveScreenshot(&window_, QStringLiteral("main-window-repairing"));
        }
    };
    play(kRuns[1].events);
    // The checks in the hook would be skipped silently if the event did not come; the flag turns
    // that into a failure.
    EXPECT_TRUE(sawRepairView);
}

// Whatever the counts of repaired, unrepaired and manual entries, every line is shown whole and
// no list covers another or the foot.
TEST(MainWindow2LayoutTest, ResultPageHoldsEveryCountOfEntries) {
    // Each reports one unrepaired problem; the hosts' also a manual entry.
    const std::vector<std::function<void(MainWindow2&)>> problems = {
        [](MainWindow2& w) { w.rece_date_detect_failed(); },
        [](MainWindow2& w) { w.rece_virus_detect_failed(); },
        [](MainWindow2& w) { w.rece_update_proxy_detect_failed(); },
        [](MainWindow2& w) { w.rece_regedit_detect_failed(); },
        [](MainWindow2& w) { w.rece_install_folder_detect_failed(); },
        [](MainWindow2& w) { w.rece_encrypt_detect_failed(); },
        [](MainWindow2& w) { w.rece_cloud_service_process_detect_failed(); },
    };
    // Neither a page opener nor a controller is given. Nobody answers the window's repair request,
    // so the loop below reports the repairs itself.
    MainWindow2 window(testSettings(), nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QList<QWidget*> results;
    for (const char* name : {"diagnosisStatusWidget", "noProblemWidget", "successRepairWidget",
                             "manualRepairWidget", "noRepairWidget", "footWidget"}) {
        results << window.findChild<QWidget*>(QString::fromLatin1(name));
    }
    // Counts the numbered labels that are on screen with a text. Unlike lines in the fixture it
    // asks for visibility in the whole window, so lines in a hidden list count as zero.
    auto countLines = [&window](const char* name, int count) {
        int shown = 0;
        for (int k = 1; k <= count; ++k) {
            auto* label = window.findChild<QLabel*>(QString::fromLatin1(name) + QString::number(k));
            // The condition covers both tests together: a label adds 1 when it is visible and has
            // a text, otherwise 0.
            shown += label->isVisibleTo(&window) && !label->text().isEmpty() ? 1 : 0;
        }
        return shown;
    };
    // Goes through 4 × 2 × 2 × 10 = 160 combinations on a single window, so a restart that left
    // anything behind would also disturb the later ones.
    for (int repaired = 0; repaired <= 3; ++repaired) {
        for (const bool hosts : {false, true}) {
            for (const bool firewall : {false, true}) {
                // With 5 others, the network and the sign-in fail and the first three entries of
                // the list above are reported. At 9 all seven entries are used, so the upper limit
                // and the list's length belong together.
                for (int others = 0; others <= 9; ++others) {
                    SCOPED_TRACE(testing::Message()
                                 << repaired << " repaired, hosts " << hosts << ", firewall " << firewall
                                 << ", " << others << " other problems");
                    window.rece_start_detect_jov_process_exist(false);
                    // The first two of the other problems: no network, failed sign-in.
                    others >= 1 ? window.rece_local_network_detect_failed()
                                : window.rece_local_network_detect_success();
                    if (hosts) {
                        window.rece_jov_cloud_service_hosts_cannot_connect();
                    }
                    // Sent whether or not the hosts could be reached; it closes this step of the
                    // run.
                    window.rece_jov_cloud_service_hosts_detect_end();
                    others >= 2 ? window.rece_pellora_login_detect_failed()
                                : window.rece_pellora_login_detect_success();
                    // The two is for the network and the sign-in, already reported above. With
                    // fewer than three others the loop does nothing.
                    for (int k = 0; k + 2 < others; ++k) {
                        problems[k](window);
                    }
                    if (firewall) {
                        window.rece_firewall_detect_failed();
                    }
                    window.rece_system_environment_detect_end();
                    window.rece_jov_environment_detect_end();
                    // Failed repairs leave their problems listed.
                    if (repaired >= 1) {
                        window.rece_jov_network_repair_success(false);
                    }
                    // The end events of all three repairs are sent even when no outcome was
                    // reported before them, as in a run where nothing needed that repair.
                    window.rece_jov_network_repair_end();
                    if (repaired >= 2) {
                        window.rece_cloud_service_process_start_repair_success(false);
                    }
                    window.rece_cloud_service_process_start_repair_end();
                    if (repaired >= 3) {
                        window.rece_update_proxy_repair_success(false);
                    }
                    // The last repair's end builds the result page, so the counts are checked
                    // after it.
                    window.rece_update_proxy_repair_end();

                    // The firewall is not added here because it is listed as a manual entry and
                    // not as an unrepaired problem.
                    const int unrepaired = others + (hosts ? 1 : 0);
                    const bool nothingFound = unrepaired == 0 && !firewall;
                    EXPECT_EQ(countLines("noRepairDetail", 11), unrepaired);
                    // When nothing was found the page has no lists, so repairs reported in that
                    // case are not shown. With 2 repairs and no problem 0 lines are expected, with
                    // 2 repairs and a firewall entry 2 lines.
                    EXPECT_EQ(countLines("successRepairDetail", 3), nothingFound ? 0 : repaired);
                    EXPECT_EQ(countLines("manualRepairDetail", 2), (hosts ? 1 : 0) + (firewall ? 1 : 0));
                    test::expectStacked(results);
                    test::expectReadable(&window);
                    // The longest page: three repairs, two manual entries and ten unrepaired
                    // problems, nine others plus the hosts.
                    if (repaired == 3 && unrepaired == 10 && firewall) {
                        test::saveScreenshot(&window, QStringLiteral("main-window-result-longest"));
                    }
                    // Brings back the start view so that the next combination does not inherit
                    // lines or positions.
                    window.rece_restart_button_clicked();
                }
            }
        }
    }
}

// The restart button brings back the window as it was built, and the next run shows the same.
TEST_F(MainWindow2Test, RestartReturnsToTheStartView) {
    showWindow();
    // Taken after the window is on screen, so later comparisons are between two shown windows.
    const auto fresh = snapshot(&window_);
    controller_.repairs = kRuns[1].repairs;
    play(kRuns[1].events);
    const auto firstResult = snapshot(&window_);

    QTest::mouseClick(child<QPushButton>("restartButton"), Qt::LeftButton);
    EXPECT_EQ(snapshot(&window_), fresh);
    // Restarting goes back to the start view but does not begin a run; that takes another click on
    // the start button.
    EXPECT_EQ(controller_.startRequests, 0);

    QTest::mouseClick(child<QPushButton>("startButton"), Qt::LeftButton);
    EXPECT_EQ(controller_.startRequests, 1);
    // The click is merely counted by the scripted controller, so the events of the second run are
    // played by hand.
    play(kRuns[1].events);
    EXPECT_EQ(snapshot(&window_), firstResult);
    // One request for each of the two runs played so far.
    EXPECT_EQ(controller_.repairRequests.size(), 2);

    // A note is not a problem: its line has the panel's text colour, and the restart puts the
    // problem colour back.
    QTest::mouseClick(child<QPushButton>("restartButton"), Qt::LeftButton);
    // The row in which the sign-in was not tested and the hosts were reachable, so the note is the
    // panel's first line.
    play(kRuns[7].events);
    EXPECT_TRUE(child<QLabel>("jovNetworkDetail1")->styleSheet().contains(QLatin1String("#36425A")));
    QTest::mouseClick(child<QPushButton>("restartButton"), Qt::LeftButton);
    EXPECT_EQ(snapshot(&window_), fresh);
}

// An office program open when start is pressed: nothing runs and the user can try again; a run
// that ends without its result page gives the start button back.
TEST_F(MainWindow2Test, RunsThatEndEarly) {
    showWindow();
    const auto fresh = snapshot(&window_);
    // With true the controller ends the run at once, without any detection event between start and
    // end.
    play({"start_detect_jov_process_exist(true)", "end_detect"});
    EXPECT_EQ(child<QLabel>("diagnosisStatusLabel")->text(), QStringLiteral("请关闭Jov进程后重试"));
    EXPECT_TRUE(child<QLabel>("diagnosisStatusLabel")->styleSheet().contains(QLatin1String("#ff0000")));
    EXPECT_TRUE(shows("diagnosisStatusIcon", "warning16px"));
    EXPECT_TRUE(child<QPushButton>("startButton")->isEnabled());
    EXPECT_EQ(child<QPushButton>("startButton")->text(), MainWindow2::kStartText);
    // The label starts at 40 for this message, left of its place during a detection, which is 80.
    EXPECT_EQ(child("diagnosisStatusLabel")->pos(), QPoint(40, 10));
    EXPECT_TRUE(child<QLabel>("localNetworkStatus")->pixmap().isNull());
    test::expectReadable(&window_);
    test::saveScreenshot(&window_, QStringLiteral("main-window-office-open"));

    // Starts again without a restart click. The warning's text, colour and position must all give
    // way to the detection's own.
    play({"start_detect_jov_process_exist(false)", "local_network_detect_failed"});
    EXPECT_EQ(child<QLabel>("diagnosisStatusLabel")->text(), QStringLiteral("正在诊断 ..."));
    EXPECT_TRUE(child<QLabel>("diagnosisStatusLabel")->styleSheet().contains(QLatin1String("#417FF9")));
    EXPECT_EQ(child("diagnosisStatusLabel")->pos(), QPoint(80, 10));
    EXPECT_FALSE(child<QPushButton>("startButton")->isEnabled());

    // Without a result page the end event restores the start view. After one it changes nothing,
    // which the last rows of ProgressFollowsTheEvents check.
    play({"end_detect"});
    EXPECT_EQ(snapshot(&window_), fresh);
    EXPECT_TRUE(child<QPushButton>("startButton")->isEnabled());
    // The request comes with jov_environment_detect_end, and neither run got that far.
    EXPECT_TRUE(controller_.repairRequests.isEmpty());
}

// Finds the dialog among the application's top-level widgets. That list contains hidden widgets as
// well, so visibility is checked too, and null means that no contact dialog is open.
ContactDialog* shownContactDialog() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<ContactDialog*>(top); dialog != nullptr && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

TEST_F(MainWindow2Test, ContactAndCloseButtons) {
    showWindow();
    play(kRuns[0].events);
    // Makes sure the dialog found below was opened by the click and was not there before.
    EXPECT_EQ(shownContactDialog(), nullptr);
    QTest::mouseClick(child<QPushButton>("contactButton"), Qt::LeftButton);
    ContactDialog* dialog = shownContactDialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog must not block the main window, because the close button is clicked while it is
    // open.
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("label_6"))->text(),
              QStringLiteral("help@pellora.example"));
    EXPECT_TRUE(window_.isVisible());

    QTest::mouseClick(child<QPushButton>("closeButton"), Qt::LeftButton);
    // The dialog is read again after closing, so the test relies on it being hidden and not yet
    // destroyed at this point.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(window_.isVisible());
    EXPECT_EQ(controller_.stopRequests, 1) << "a closed window ends the detection";
}

TEST_F(MainWindow2Test, CheckBeforeShowShowsTheWindowOrEndsTheProgram) {
    controller_.showWindow = true;
    EXPECT_TRUE(window_.checkBeforeShow());
    EXPECT_TRUE(window_.isVisible());
    // Hidden again so that the last check below tells whether the second call showed it.
    window_.hide();

    // Quitting ends the application's event loop with 0. Should it not, a later exit with another
    // code ends it; events posted while the loop delivers others wait for its next round, which a
    // quitting loop does not begin, and the guard takes the unrun exit with it.
    controller_.showWindow = false;
    // Starts as true, so the false expected at the end can only come from the call.
    bool answer = true;
    // Receiver of the delayed exit. It must outlive the event loop, and destroying it at the end
    // of the test drops the call if it is still waiting.
    QObject guard;
    // Queued so that the check runs inside the event loop; a request to quit made before the loop
    // starts has no effect.
    QMetaObject::invokeMethod(
        &window_,
        [this, &answer, &guard] {
            answer = window_.checkBeforeShow();
            QMetaObject::invokeMethod(
                &guard, [] { QCoreApplication::exit(7); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    // Returns 0 when the window quit the application and 7 when it did not, so a mistake fails the
    // test instead of leaving it hanging.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(answer);
    EXPECT_FALSE(window_.isVisible());
}

TEST(MainWindow2WithoutControllerTest, IsNotShown) {
    // No controller is attached, so there is nobody to ask whether the window should appear, and
    // the answer has to be no.
    MainWindow2 window(testSettings(), nullptr);
    EXPECT_FALSE(window.checkBeforeShow());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(MainWindow2Test, StartButtonAsksTheControllerToStart) {
    showWindow();
    // Watches the window's signal as well as the controller's count, which shows both that the
    // click emits it once and that it arrives.
    QSignalSpy start(&window_, &MainWindow2::send_start_detect);
    QTest::mouseClick(child<QPushButton>("startButton"), Qt::LeftButton);
    EXPECT_EQ(start.count(), 1);
    EXPECT_EQ(controller_.startRequests, 1);
    for (const char* icon :
         {"localNetworkIcon", "jovNetworkIcon", "systemEnvironmentIcon", "jovEnvironmentIcon"}) {
        // These labels have the same names as their images in the resources, so one string serves
        // for both.
        EXPECT_TRUE(shows(icon, icon)) << icon;
    }
}

// Without a window manager to take it, dragging moves the window by hand.
TEST_F(MainWindow2Test, DraggingMovesTheWindow) {
    showWindow();
    window_.move(100, 100);
    // Read back instead of assumed to be (100, 100), because the window system may place the
    // window elsewhere.
    const QPoint start = window_.frameGeometry().topLeft();
    test::sendMouse(&window_, QEvent::MouseButtonPress, {5, 5}, start + QPoint(5, 5), Qt::LeftButton,
                    Qt::LeftButton);
    // The pointer goes from (5, 5) to (35, 45) with the left button held, so the window has to
    // follow by (30, 40).
    test::sendMouse(&window_, QEvent::MouseMove, {35, 45}, start + QPoint(35, 45), Qt::NoButton,
                    Qt::LeftButton);
    test::sendMouse(&window_, QEvent::MouseButtonRelease, {35, 45}, start + QPoint(35, 45), Qt::LeftButton,
                    Qt::NoButton);
    EXPECT_EQ(window_.frameGeometry().topLeft(), start + QPoint(30, 40));
    // Moving without a pressed button must leave the window where the drag put it, which shows
    // that the release ended the drag.
    test::sendMouse(&window_, QEvent::MouseMove, {60, 60}, start + QPoint(60, 60), Qt::NoButton,
                    Qt::NoButton);
    EXPECT_EQ(window_.frameGeometry().topLeft(), start + QPoint(30, 40));
}

}  // namespace
}  // namespace pellora::detect
