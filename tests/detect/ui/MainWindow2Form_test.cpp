/*
 * Builds the main window from its generated form alone, without the code that drives it, and
 * checks it in three ways. One test compares each widget with a table of parents, places and
 * texts, which is put together from fixed rows and from rows computed for the repeated parts.
 * Another checks that the texts of the untouched form are readable and saves two screenshots. The
 * last writes the texts of a run into the labels and the start button and checks that each one
 * fits. Widgets are looked up by object name throughout.
 */
#include "ui_MainWindow2.h"

#include "detect/ui/WidgetChecks.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace pellora::detect {
namespace {

struct Placed {
    QString name;
    // Left empty when the parent is not to be checked.
    QString parent;
    QRect geometry;
    QString text;  // checked for labels and buttons
};

// The numbered labels of a list: NAME1 to NAMEn at x, y + 20 * (k - 1).
void addNumbered(std::vector<Placed>& table, const char* name, int n, const char* parent, int x, int y,
                 int width) {
    // With x 40, y 30 and n 3 the labels are expected at y 30, 50 and 70. Their text is a null
    // string, which compares equal to an empty one, so the form must leave these labels without
    // text.
    for (int k = 1; k <= n; ++k) {
        table.push_back({QString::fromLatin1(name) + QString::number(k), QString::fromLatin1(parent),
                         QRect(x, y + 20 * (k - 1), width, 16), QString()});
    }
}

// Geometry is relative to the parent, so a row stays right when its panel is moved and only the
// panel's own row has to change. The names must match the form's object names letter for letter,
// whatever their spelling, as the lookup goes by them.
std::vector<Placed> formTable() {
    std::vector<Placed> table = {
        {"headerWidget", "centralwidget", {20, 17, 220, 22}, {}},
        {"label", "headerWidget", {0, 0, 131, 21}, "Jov登录诊断工具"},
        {"closeButton", "headerWidget", {200, 2, 16, 16}, ""},
        {"startButton", "centralwidget", {80, 70, 100, 100}, "开始\n检测"},
        {"diagnosisStatusWidget", "centralwidget", {20, 170, 220, 40}, {}},
        {"diagnosisStatusIcon", "diagnosisStatusWidget", {10, 10, 24, 24}, ""},
        {"diagnosisStatusLabel", "diagnosisStatusWidget", {40, 10, 171, 20}, ""},
        {"locaNetworkWidget", "centralwidget", {20, 220, 220, 40}, {}},
        {"jovNetworkWidget", "centralwidget", {20, 265, 220, 40}, {}},
        {"systemEnvironmentWidget", "centralwidget", {20, 310, 220, 40}, {}},
        {"jovEnvironmentWidget", "centralwidget", {20, 355, 220, 40}, {}},
        {"localNetworkDetail", "locaNetworkWidget", {40, 30, 111, 16}, "· 未连接到网络"},
        {"noProblemWidget", "centralwidget", {0, 400, 261, 191}, {}},
        {"noProblemTitleLabel", "noProblemWidget", {20, 10, 221, 16}, "未发现问题"},
        {"noProblemChildWidget", "noProblemWidget", {20, 30, 221, 151}, {}},
        {"noProblemChildDetail",
         "noProblemChildWidget",
         {40, 10, 171, 131},
         "请在登录页点击“重试”，再次尝试登录。\n如果仍不能正常登录，建议您将问题提交到意见反馈系统，或直接联"
         "系客服，"
         "我们会尽快为您解决。"},
        {"successRepairWidget", "centralwidget", {0, 600, 261, 50}, {}},
        {"successRepairTitleLabel", "successRepairWidget", {20, 10, 221, 16}, "尝试修复结果"},
        {"successRepairChildWidget", "successRepairWidget", {20, 30, 221, 10}, {}},
        {"manualRepairWidget", "centralwidget", {0, 650, 261, 51}, {}},
        {"manualRepairTitleLabel", "manualRepairWidget", {20, 10, 211, 16}, "以下问题请手动修复"},
        {"manualRepairChildWidget", "manualRepairWidget", {20, 30, 221, 11}, {}},
        {"manualRepairButton1", "manualRepairChildWidget", {150, 10, 41, 16}, "教程"},
        {"manualRepairButton2", "manualRepairChildWidget", {150, 30, 41, 16}, "教程"},
        {"noRepairWidget", "centralwidget", {0, 275, 261, 41}, {}},
        {"noRepairTitleLabel", "noRepairWidget", {20, 10, 221, 16}, "仍有以下问题未修复"},
        {"noRepairChildWidget", "noRepairWidget", {20, 30, 221, 11}, {}},
        {"footWidget", "centralwidget", {0, 530, 261, 101}, {}},
        {"restartButton", "footWidget", {20, 10, 96, 30}, "重新诊断"},
        {"label_2", "footWidget", {120, 10, 21, 30}, "|"},
        {"contactButton", "footWidget", {145, 10, 96, 30}, "联系客服"},
        {"feedbackButton", "footWidget", {20, 50, 220, 40}, "我要反馈"},
    };
    const struct {
        const char* panel;
        const char* prefix;
        const char* title;
    } panels[] = {
        {"locaNetworkWidget", "localNetwork", "本地网络连接"},
        {"jovNetworkWidget", "jovNetwork", "Jov网络"},
        {"systemEnvironmentWidget", "systemEnvironment", "系统环境"},
        {"jovEnvironmentWidget", "jovEnvironment", "Jov环境"},
    };
    // Listed apart from the panels because these names can't all be put together from the
    // prefixes. The order must be that of the panels, since one index reads both arrays.
    const char* titleLabels[] = {"localNeworkLabel", "jovNetworkLabel", "systemEnvironmentLabel",
                                 "jovEnvironmentLabel"};
    for (int k = 0; k < 4; ++k) {
        const QString prefix = QString::fromLatin1(panels[k].prefix);
        const QString panel = QString::fromLatin1(panels[k].panel);
        // For the second panel the prefix "jovNetwork" gives "jovNetworkIcon" and
        // "jovNetworkStatus", both inside jovNetworkWidget.
        table.push_back({prefix + "Icon", panel, {10, 10, 16, 16}, ""});
        table.push_back({prefix + "Status", panel, {190, 10, 16, 16}, ""});
        table.push_back({QString::fromLatin1(titleLabels[k]), panel, {40, 10, 140, 16}, panels[k].title});
    }
    addNumbered(table, "jovNetworkDetail", 2, "jovNetworkWidget", 40, 30, 140);
    addNumbered(table, "systemEnvironmentDetail", 3, "systemEnvironmentWidget", 40, 30, 140);
    addNumbered(table, "jovEnvironmentDetail", 5, "jovEnvironmentWidget", 40, 30, 140);
    addNumbered(table, "successRepairDetail", 3, "successRepairChildWidget", 40, 10, 171);
    addNumbered(table, "manualRepairDetail", 2, "manualRepairChildWidget", 40, 10, 111);
    // The eleventh label lies at y 210, far below its parent's height of 11. That doesn't disturb
    // the comparison, as a widget's geometry isn't cut off at its parent's edge.
    addNumbered(table, "noRepairDetail", 11, "noRepairChildWidget", 40, 10, 161);
    for (const char* icon :
         {"noProblemChildIcon", "successRepairChildIcon", "manualRepairChildIcon", "noRepairChildIcon"}) {
        // No parent is given, so only the place within whatever parent it has is compared, along
        // with the empty text.
        table.push_back({QString::fromLatin1(icon), {}, {10, 10, 16, 16}, ""});
    }
    // The repaired list's lines each have an icon of their own.
    table.push_back({"successRepairChildIcon2", "successRepairChildWidget", {10, 30, 16, 16}, ""});
    // The y values 10, 30 and 50 are those computed above for successRepairDetail1 to 3, so each
    // icon stands level with its line.
    table.push_back({"successRepairChildIcon3", "successRepairChildWidget", {10, 50, 16, 16}, ""});
    return table;
}

class MainWindow2FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form_.setupUi(&window_);
        // Has to come before show(), because Qt hides a visible window when its flags change.
        window_.setWindowFlag(Qt::FramelessWindowHint);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    template <typename T = QWidget>
    T* child(const QString& name) const {
        // Returns null for an unknown name without recording a failure, so the tests assert on the
        // result before they use it.
        return window_.findChild<T*>(name);
    }

    // In the form some of these widgets lie over others: noRepairWidget starts at y 275, on top of
    // the panels that begin at 265 and 310. Hiding them uncovers the panels beneath.
    void hideResultWidgets() {
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 form_.localNetworkDetail, form_.noProblemWidget, form_.successRepairWidget,
                 form_.manualRepairWidget, form_.footWidget, form_.noRepairWidget}) {
            widget->hide();
        }
    }

    QMainWindow window_;
    // Holds just pointers to the widgets; window_ owns them and deletes them.
    Ui::MainWindow2 form_;
};

TEST_F(MainWindow2FormTest, WidgetsWhereTheFormPutsThem) {
    EXPECT_EQ(window_.size(), QSize(260, 630));
    EXPECT_EQ(window_.windowTitle(), "MainWindow");
    // With equal minimum and maximum sizes the button keeps its 100 by 100 px whatever the text on
    // it.
    EXPECT_EQ(form_.startButton->minimumSize(), QSize(100, 100));
    EXPECT_EQ(form_.startButton->maximumSize(), QSize(100, 100));
    for (const Placed& placed : formTable()) {
        SCOPED_TRACE(placed.name.toStdString());
        QWidget* widget = child(placed.name);
        ASSERT_NE(widget, nullptr);
        if (!placed.parent.isEmpty()) {
            EXPECT_EQ(widget->parentWidget()->objectName(), placed.parent);
        }
        EXPECT_EQ(widget->geometry(), placed.geometry);
        // Other widgets have no text to compare, and what their rows say about it is ignored.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->text(), placed.text);
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(button->text(), placed.text);
        }
    }
}

TEST_F(MainWindow2FormTest, EveryTextReadable) {
    test::expectReadable(&window_, test::Room::Own);
    test::saveScreenshot(&window_, QStringLiteral("main-window-form-all-widgets"));
    // Comes after the screenshot of all widgets, as nothing in this fixture shows them again.
    hideResultWidgets();
    test::saveScreenshot(&window_, QStringLiteral("main-window-form"));
}

// The texts the window writes into the form's labels while it runs, each in every label that can
// show it: the form's sizes and fonts must show them whole.
TEST_F(MainWindow2FormTest, TextsOfARunFitTheirLabels) {
    const QStringList panelProblems = {"· 无法连通Jov云服务", "· 使用pellora登录失败", "· 本地系统时间异常",
                                       "· 安全软件存在",      "· 防火墙拦截",          "· 设置了升级代理",
                                       "· 注册表异常",        "· 安装目录不完整",      "· 账号缓存文件被加密",
                                       "· 云服务未能启动"};
    const QStringList unrepaired = {"· 未连接到网络",     "· 无法连通Jov云服务", "· 使用pellora登录失败",
                                    "· 本地系统时间异常", "· 安全软件存在",      "· 设置了升级代理",
                                    "· 注册表异常",       "· 安装目录不完整",    "· 账号缓存文件被加密",
                                    "· 云服务未能启动"};
    const QStringList repairs = {"· Jov网络修复完成",        "· Jov网络修复失败",  "· 云服务进程启动修复完成",
                                 "· 云服务进程启动修复失败", "· 升级代理修复完成", "· 升级代理修复失败"};
    const QStringList manual = {"· 云服务网络异常", "· 防火墙拦截"};
    const QStringList status = {"请关闭Jov进程后重试", "正在诊断 ...", "正在尝试修复 ...", "诊断完成",
                                "修复结束"};
    const QStringList progress = {"开始\n检测", "开始\n诊断", "12%", "23%", "96%"};

    // Each text is tried in each label of its case, so the first case alone makes 4 times 10
    // checks. Of the numbered labels a few are enough, because those of one list share the same
    // width, such as 161 px for noRepairDetail1 and noRepairDetail11.
    const struct {
        QStringList labels;
        QStringList texts;
    } cases[] = {
        {{"jovNetworkDetail1", "jovNetworkDetail2", "systemEnvironmentDetail1", "jovEnvironmentDetail1"},
         panelProblems},
        {{"noRepairDetail1", "noRepairDetail11"}, unrepaired},
        {{"successRepairDetail1", "successRepairDetail3"}, repairs},
        {{"manualRepairDetail1", "manualRepairDetail2"}, manual},
        {{"diagnosisStatusLabel"}, status},
        {{"startButton"}, progress},
    };
    for (const auto& c : cases) {
        for (const QString& name : c.labels) {
            QWidget* widget = child(name);
            // Ends the whole test and not just this case, so the name goes into the message to
            // show which entry is wrong.
            ASSERT_NE(widget, nullptr) << name.toStdString();
            for (const QString& text : c.texts) {
                SCOPED_TRACE((name + ": " + text).toStdString());
                if (auto* label = qobject_cast<QLabel*>(widget)) {
                    label->setText(text);
                } else {
                    // Reached for startButton alone. A name added to the cases must belong to a
                    // label or a push button, as this cast isn't checked.
                    qobject_cast<QPushButton*>(widget)->setText(text);
                }
                // Both helpers return an empty string when all is well. Comparing with QString()
                // instead of testing for emptiness puts what they found into the failure message.
                EXPECT_EQ(test::missingCharacters(widget, text), QString());
                EXPECT_EQ(test::overflow(widget, test::Room::Own), QString());
            }
        }
    }
}

}  // namespace
}  // namespace pellora::detect
