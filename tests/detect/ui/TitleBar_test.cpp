/*
 * Exercises a title bar inside a real top-level window, since its buttons and dragging act on the
 * window around it. The fixture shows a fresh window for each test, and the tests then click
 * buttons, change the window's state or send mouse events straight to the bar. Effects are read
 * back from the window's position and state and from the properties and palette of the bar's
 * children. The fixture installs no event filter; a test that wants the bar to follow the window
 * by itself installs it.
 */
#include "ui/TitleBar.h"

#include "detect/ui/WidgetChecks.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace pellora::detect {
namespace {

using test::sendMouse;

// A frameless top-level window with a title bar along its top.
class TitleBarTest : public ::testing::Test {
protected:
    // The window has to be frameless, placed and exposed before a test starts, because the tests
    // compare its position and state. The stretch takes the spare height and keeps the bar at the
    // top.
    void SetUp() override {
        window_.setWindowFlag(Qt::FramelessWindowHint);
        bar_ = new TitleBar(&window_, QColor(0x12, 0x34, 0x56));
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(bar_);
        layout->addStretch();
        window_.resize(300, 200);
        window_.move(100, 100);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    QPushButton* button(const char* name) const {
        return bar_->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // The icon label is recognised only as the label that is not the title, so the lookup relies
    // on the bar having no third QLabel.
    QLabel* iconLabel() const {
        for (QLabel* label : bar_->findChildren<QLabel*>()) {
            if (label != bar_->titleLabel()) {
                return label;
            }
        }
        return nullptr;
    }

    // Owns the bar as its child widget, so bar_ is a plain pointer that is not deleted here.
    QWidget window_;
    TitleBar* bar_ = nullptr;
};

TEST_F(TitleBarTest, ChildrenFromLeftToRight) {
    EXPECT_EQ(bar_->height(), 30);
    EXPECT_EQ(bar_->titleLabel()->objectName(), "whiteLabel");
    EXPECT_EQ(bar_->palette().color(QPalette::Inactive, QPalette::Window), QColor(0x12, 0x34, 0x56));

    struct Expected {
        const char* name;
        QSize size;
        const char* toolTip;
    };
    // Listed in their order on screen: the loop requires each button to start to the right of
    // where the one before it ended.
    const Expected buttons[] = {
        {"minimizeButton", {30, 25}, "Minimize"},
        {"maximizeButton", {30, 25}, "Maximize"},
        {"closeButton", {30, 30}, "Close"},
    };
    int left = bar_->titleLabel()->geometry().right();
    for (const Expected& expected : buttons) {
        SCOPED_TRACE(expected.name);
        QPushButton* b = button(expected.name);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isFlat());
        EXPECT_EQ(b->size(), expected.size);
        EXPECT_EQ(b->toolTip(), expected.toolTip);
        EXPECT_GT(b->x(), left);
        left = b->geometry().right();
    }
    // The close button touches the bar's right edge; in a bar 300 px wide its last pixel is 299.
    EXPECT_EQ(button("closeButton")->geometry().right(), bar_->width() - 1);
    ASSERT_NE(iconLabel(), nullptr);
    EXPECT_EQ(iconLabel()->size(), QSize(30, 30));
    // An icon at x 0 that is 30 px wide ends at pixel 29, so the title starts at 29 + 1 + 5 = 35.
    EXPECT_EQ(bar_->titleLabel()->x(), iconLabel()->geometry().right() + 1 + 5);
}

TEST_F(TitleBarTest, ButtonsActOnTheWindow) {
    QTest::mouseClick(button("maximizeButton"), Qt::LeftButton);
    EXPECT_TRUE(window_.isMaximized());
    QTest::mouseClick(button("maximizeButton"), Qt::LeftButton);
    EXPECT_FALSE(window_.isMaximized());

    QTest::mouseClick(button("minimizeButton"), Qt::LeftButton);
    EXPECT_TRUE(window_.isMinimized());
    // Brought back from the minimized state so that the last click is made on a normal window and
    // the hidden state can only come from closing.
    window_.showNormal();

    QTest::mouseClick(button("closeButton"), Qt::LeftButton);
    EXPECT_FALSE(window_.isVisible());
}

// No event filter is installed here, so the button learns of a new window state only through the
// explicit refreshMaximizeButton() call after each change.
TEST_F(TitleBarTest, MaximizeButtonFollowsTheWindowState) {
    QPushButton* maximize = button("maximizeButton");
    window_.showMaximized();
    bar_->refreshMaximizeButton();
    EXPECT_EQ(maximize->property("maximizeProperty").toString(), "restore");
    EXPECT_EQ(maximize->toolTip(), "Restore");

    window_.showNormal();
    bar_->refreshMaximizeButton();
    EXPECT_EQ(maximize->property("maximizeProperty").toString(), "maximize");
    EXPECT_EQ(maximize->toolTip(), "Maximize");
}

// Qt does not evaluate a property selector again merely because the property changed; the widget
// must be polished again. Reading the colour from the palette shows that refreshMaximizeButton()
// does this as well as setting the property.
TEST_F(TitleBarTest, StyleKeyedOnTheMaximizePropertyTakesEffect) {
    QPushButton* maximize = button("maximizeButton");
    maximize->setStyleSheet(
        QStringLiteral("QPushButton[maximizeProperty=\"restore\"]{color: #010203;}"
                       "QPushButton[maximizeProperty=\"maximize\"]{color: #040506;}"));
    // Applies the sheet for the starting state first, so that the later colours have to come from
    // the refresh.
    maximize->ensurePolished();
    window_.showMaximized();
    bar_->refreshMaximizeButton();
    EXPECT_EQ(maximize->palette().color(QPalette::ButtonText), QColor(0x01, 0x02, 0x03));
    window_.showNormal();
    bar_->refreshMaximizeButton();
    EXPECT_EQ(maximize->palette().color(QPalette::ButtonText), QColor(0x04, 0x05, 0x06));
}

TEST_F(TitleBarTest, HostWindowEventsReachTheBar) {
    // Must come before the changes below, as the bar receives the window's events only from here
    // on. Title, icon and state are then expected to follow with no call to the bar.
    window_.installEventFilter(bar_);
    window_.setWindowTitle(QStringLiteral("Jov登录诊断工具"));
    EXPECT_EQ(bar_->titleLabel()->text(), "Jov登录诊断工具");

    QPixmap red(64, 64);
    red.fill(Qt::red);
    window_.setWindowIcon(QIcon(red));
    ASSERT_FALSE(iconLabel()->pixmap().isNull());
    // The 64 px source has to arrive scaled down to the size of the icon label.
    EXPECT_EQ(iconLabel()->pixmap().size(), QSize(30, 30));

    window_.showMaximized();
    EXPECT_EQ(button("maximizeButton")->property("maximizeProperty").toString(), "restore");
    window_.showNormal();
    EXPECT_EQ(button("maximizeButton")->property("maximizeProperty").toString(), "maximize");
}

TEST_F(TitleBarTest, HiddenPartsLeaveTheRest) {
    bar_->hideMinimizeButton();
    bar_->hideMaximizeButton();
    bar_->hideIconLabel();
    EXPECT_FALSE(button("minimizeButton")->isVisible());
    EXPECT_FALSE(button("maximizeButton")->isVisible());
    EXPECT_FALSE(iconLabel()->isVisible());
    // Hiding the other parts must not affect the close button, which stays the bar's way to close
    // the window.
    EXPECT_TRUE(button("closeButton")->isVisible());
    const QString style = QStringLiteral("QPushButton{border-image: url(:/image/title_close.png);}");
    bar_->setCloseButtonStyle(style);
    EXPECT_EQ(button("closeButton")->styleSheet(), style);
}

// Without a window manager that offers a move (here: the offscreen platform), the bar moves the
// window itself while the left button is held.
TEST_F(TitleBarTest, DraggingTheBarMovesTheWindow) {
    const QPoint start = window_.pos();
    const QPoint grip(60, 12);
    const QPoint global = bar_->mapToGlobal(grip);

    sendMouse(bar_, QEvent::MouseButtonPress, grip, global, Qt::LeftButton, Qt::LeftButton);
    sendMouse(bar_, QEvent::MouseMove, grip, global + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window_.pos(), start + QPoint(30, 20));
    // The offset counts from the press, not from the previous move: the window must end at start +
    // (-45, 70), whereas adding up the moves would give (-15, 90).
    sendMouse(bar_, QEvent::MouseMove, grip, global + QPoint(-45, 70), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window_.pos(), start + QPoint(-45, 70));
    sendMouse(bar_, QEvent::MouseButtonRelease, grip, global + QPoint(-45, 70), Qt::LeftButton, Qt::NoButton);

    // After the release the mouse moves freely again.
    sendMouse(bar_, QEvent::MouseMove, grip, global + QPoint(200, 200), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window_.pos(), start + QPoint(-45, 70));
}

// Counts the mouse presses that reach a widget.
class PressCounter : public QObject {
public:
    int presses = 0;

protected:
    // Returning false lets the event go on to its target, so counting does not change what the
    // window receives.
    bool eventFilter(QObject*, QEvent* event) override {
        presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        return false;
    }
};

// Other buttons neither move the window nor are taken from it (a context menu stays possible).
TEST_F(TitleBarTest, OnlyTheLeftButtonDrags) {
    PressCounter counter;
    // The filter sits on the window, not on the bar. Qt passes a mouse press on to the parent only
    // when the widget ignores it, so a count of 1 shows that the bar left the right button alone.
    window_.installEventFilter(&counter);
    const QPoint start = window_.pos();
    const QPoint grip(60, 12);
    const QPoint global = bar_->mapToGlobal(grip);
    sendMouse(bar_, QEvent::MouseButtonPress, grip, global, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(counter.presses, 1);
    sendMouse(bar_, QEvent::MouseMove, grip, global + QPoint(30, 20), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(window_.pos(), start);
}

// Comparing the whole geometry also catches a move caused by the presses that make up the double
// click.
TEST_F(TitleBarTest, DoubleClickChangesNothing) {
    const QRect before = window_.geometry();
    QTest::mouseDClick(bar_, Qt::LeftButton, Qt::NoModifier, QPoint(60, 12));
    EXPECT_FALSE(window_.isMaximized());
    EXPECT_EQ(window_.geometry(), before);
}

TEST_F(TitleBarTest, ButtonsOfABarInsideAnotherWidgetActOnTheTopLevelWindow) {
    auto* inner = new QWidget(&window_);
    auto* nested = new TitleBar(inner, Qt::white);
    // A child added to a window that is already visible stays hidden until it is shown itself;
    // this also shows the nested bar.
    inner->show();
    QTest::mouseClick(nested->findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    // The click has to close the outermost window, not just the widget that holds the bar.
    EXPECT_FALSE(window_.isVisible());
}

}  // namespace
}  // namespace pellora::detect
