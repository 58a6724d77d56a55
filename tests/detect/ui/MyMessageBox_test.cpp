/*
 * Checks a frameless message box for layout, results and lifetime, driving it through its child
 * widgets, which are looked up by object name or type. Most tests build the box on the stack with
 * the same title and message. The tests that run it modally block inside exec() or askRetry(), so
 * each queues its click or key press first and lets the box's event loop deliver it. One table of
 * endings feeds both of these tests, which keeps the raw result and the yes/no answer in step.
 */
#include "ui/MyMessageBox.h"

#include "detect/ui/WidgetChecks.h"
#include "ui/ShadowWidget.h"
#include "ui/TitleBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <ostream>

namespace pellora::detect {
namespace {

using test::sendMouse;

const QString kTitle = QStringLiteral("Jov登录诊断工具");
const QString kMessage =
    QStringLiteral("有Jov Office应用程序实例 jov.exe jovcalc.exe 在运行，请关闭后重试！");

// Gives null when the box has no button of that object name, so the names used here must match
// those set in the box.
QPushButton* findButton(const QWidget& box, const char* name) {
    return box.findChild<QPushButton*>(QString::fromLatin1(name));
}

TitleBar* titleBarOf(const QWidget& box) {
    return box.findChild<TitleBar*>();
}

TEST(MyMessageBoxTest, ShowsTitleMessageAndButtons) {
    // The box has to be shown before the checks: isVisible() is false for every child of a hidden
    // window, and the layout positions are read from the shown box.
    MyMessageBox box(nullptr, kTitle, kMessage);
    box.show();
    EXPECT_EQ(box.parentWidget(), nullptr);
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    TitleBar* bar = titleBarOf(box);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->titleLabel()->text(), kTitle);
    // One pixel is left free above the bar; the checks on the box's right and bottom edges further
    // down allow for the same pixel.
    EXPECT_EQ(bar->y(), 1);
    EXPECT_FALSE(bar->findChild<QPushButton*>(QStringLiteral("minimizeButton"))->isVisible());
    EXPECT_FALSE(bar->findChild<QPushButton*>(QStringLiteral("maximizeButton"))->isVisible());
    EXPECT_TRUE(bar->findChild<QPushButton*>(QStringLiteral("closeButton"))->isVisible());
    EXPECT_TRUE(bar->findChild<QPushButton*>(QStringLiteral("closeButton"))
                    ->styleSheet()
                    .contains(QStringLiteral(":/image/title_close_hover.png")));

    EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("messageLabel"))->text(), kMessage);
    // The icon 40 px from the left, the message 5 px after it, 40 px left free around them.
    const QLabel* icon = box.findChild<QLabel*>(QStringLiteral("iconLabel"));
    const QLabel* message = box.findChild<QLabel*>(QStringLiteral("messageLabel"));
    const QWidget* content = box.findChild<QWidget*>(QStringLiteral("contentWidget"));
    ASSERT_FALSE(icon->pixmap().isNull());
    EXPECT_EQ(icon->pos(), QPoint(40, 40));
    // QRect::right() is the last pixel inside, x + width - 1, so 1 is added to reach the first
    // pixel after the icon and then 5 for the gap.
    EXPECT_EQ(message->x(), icon->geometry().right() + 1 + 5);
    EXPECT_EQ(message->y(), 40);
    EXPECT_EQ(content->width() - 1 - message->geometry().right(), 40);
    EXPECT_EQ(content->height() - 1 - icon->geometry().bottom(), 40);
    EXPECT_EQ(content->y(), bar->geometry().bottom() + 1);

    QPushButton* retry = findButton(box, "retryButton");
    QPushButton* cancel = findButton(box, "cancelButton");
    EXPECT_EQ(retry->text(), "重试");
    EXPECT_EQ(cancel->text(), "取消");
    for (const QPushButton* button : {retry, cancel}) {
        EXPECT_GE(button->width(), 90);
        EXPECT_GE(button->height(), 30);
    }
    // Buttons at the right of their row, Retry first, 20 px apart and 20 px from the edge.
    EXPECT_EQ(cancel->x() - retry->geometry().right() - 1, 20);
    // The first 1 turns width into the last pixel's index, the second leaves out the pixel at the
    // box's edge. In a box 400 px wide the button must end at 378: 400 - 1 - 378 - 1 = 20.
    EXPECT_EQ(box.width() - 1 - cancel->geometry().right() - 1, 20);
    EXPECT_EQ(box.height() - 1 - cancel->geometry().bottom() - 1, 10);
    test::expectReadable(&box);
    test::saveScreenshot(&box, QStringLiteral("message-box"));
}

// What exec() returns for each way of leaving the box.
struct Ending {
    const char* name;
    // Runs inside the box's event loop and has to end it, otherwise the blocking call in the test
    // does not return.
    std::function<void(MyMessageBox&)> act;
    int result;
};

// GoogleTest finds this overload by the argument's type and prints the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

class MyMessageBoxEndingTest : public ::testing::TestWithParam<Ending> {};

TEST_P(MyMessageBoxEndingTest, ExecReturnsTheResultOfTheWayOut) {
    MyMessageBox box(nullptr, kTitle, kMessage);
    // Connected before exec(), since finished is emitted while exec() is still running.
    QSignalSpy finished(&box, &QDialog::finished);
    const Ending& ending = GetParam();
    // Acts once the box's own event loop runs.
    QMetaObject::invokeMethod(
        &box, [&box, &ending] { ending.act(box); }, Qt::QueuedConnection);
    EXPECT_EQ(box.exec(), ending.result);
    // Exactly one signal, and an assertion rather than an expectation because the next line reads
    // the first entry.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), ending.result);
    EXPECT_FALSE(box.isVisible());
}

// The last argument names each case after its ending. These names become part of the test name, so
// they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Endings, MyMessageBoxEndingTest,
    ::testing::Values(
        Ending{"Retry",
               [](MyMessageBox& box) { QTest::mouseClick(findButton(box, "retryButton"), Qt::LeftButton); },
               16384},
        Ending{"Cancel",
               [](MyMessageBox& box) { QTest::mouseClick(findButton(box, "cancelButton"), Qt::LeftButton); },
               65536},
        Ending{"CloseButton",
               [](MyMessageBox& box) {
                   QTest::mouseClick(titleBarOf(box)->findChild<QPushButton*>(QStringLiteral("closeButton")),
                                     Qt::LeftButton);
               },
               0},
        Ending{"Escape", [](MyMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, 0}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// The office-program check asks through askRetry: only Retry counts as yes.
TEST_P(MyMessageBoxEndingTest, AskRetryIsYesForRetryOnly) {
    const Ending& ending = GetParam();
    bool found = false;
    // The test holds no pointer to the box that askRetry() shows, so the queued call goes to qApp
    // and searches the top-level widgets for a visible one.
    QMetaObject::invokeMethod(
        qApp,
        [&ending, &found] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<MyMessageBox*>(top); box != nullptr && box->isVisible()) {
                    found = true;
                    EXPECT_TRUE(box->isModal());
                    ending.act(*box);
                    // One box is enough: the search stops as soon as the ending has been carried
                    // out.
                    return;
                }
            }
        },
        Qt::QueuedConnection);
    EXPECT_EQ(MyMessageBox::askRetry(kTitle, kMessage), ending.result == MyMessageBox::kRetryResult);
    // Without this, a false answer given with no box on screen would pass for Cancel, CloseButton
    // and Escape.
    EXPECT_TRUE(found);
}

TEST(MyMessageBoxTest, DraggingTheTitleMovesTheBox) {
    MyMessageBox box(nullptr, kTitle, kMessage);
    box.move(50, 60);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    TitleBar* bar = titleBarOf(box);
    const QPoint grip = bar->titleLabel()->geometry().center();
    // Taken before the press, because the bar moves along with the box. The later events are
    // offsets from this fixed screen point, so (50, 60) plus (25, 35) must give (75, 95).
    const QPoint global = bar->mapToGlobal(grip);
    sendMouse(bar, QEvent::MouseButtonPress, grip, global, Qt::LeftButton, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseMove, grip, global + QPoint(25, 35), Qt::NoButton, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseButtonRelease, grip, global + QPoint(25, 35), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(box.pos(), QPoint(75, 95));
}

// The shadow belongs to the box's parent: either may go first.
TEST(MyMessageBoxTest, ParentMayBeDeletedBeforeTheBox) {
    auto parent = std::make_unique<QWidget>();
    MyMessageBox box(parent.get(), kTitle, kMessage);
    // A box that was a child of parent would be deleted along with it, although it lives on the
    // stack; the box must therefore not report it as its parent.
    EXPECT_EQ(box.parentWidget(), nullptr);
    parent.reset();
    box.show();
    EXPECT_TRUE(box.isVisible());
}

TEST(MyMessageBoxTest, ShadowIsNeverShownAndGoesWithTheBox) {
    QWidget parent;
    {
        MyMessageBox box(&parent, kTitle, kMessage);
        // Showing a widget also shows its children unless they were hidden explicitly, so the
        // parent is shown only after the box has been built.
        parent.show();
        const auto* shadow = parent.findChild<ShadowWidget*>();
        ASSERT_NE(shadow, nullptr);
        EXPECT_FALSE(shadow->isVisible());
    }
    // The inner scope has destroyed the box while the parent lives on, so the shadow must have
    // gone with the box and not with the parent.
    EXPECT_EQ(parent.findChild<ShadowWidget*>(), nullptr);
}

}  // namespace
}  // namespace pellora::detect
