/*
 * Shows the contact dialog and checks its layout, its copy and close buttons and how it follows a
 * drag. One fixture builds the dialog from a set of contacts and shows it before each test. Two
 * fixtures derive from it just to hand over other contacts, one with long texts and one with an
 * entry left out. A table of rows ties each label to its button and its contact, and the tests for
 * short and long contacts both walk through it, clicking the button and reading the application's
 * shared clipboard.
 */
#include "ui/ContactDialog.h"

#include "detect/ui/WidgetChecks.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace pellora::detect {
namespace {

using test::sendMouse;

// Short enough to fit before the copy buttons' form places.
const SupportContacts kContacts{QStringLiteral("kf@jov.test"), QStringLiteral("20480000"),
                                QStringLiteral("400-555-0123")};

class ContactDialogTest : public ::testing::Test {
protected:
    // The dialog takes its contacts when it is built, so a derived fixture has to choose them
    // here; SetUp() would be too late.
    explicit ContactDialogTest(const SupportContacts& contacts = kContacts) : dialog_(nullptr, contacts) {}

    void SetUp() override {
        dialog_.move(200, 150);
        dialog_.show();
        // A fatal failure in SetUp() keeps the test body from running, so no test clicks into a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
    }

    template <typename T = QWidget>
    T* child(const char* name) const {
        // A macro that ends the function can't be used in one that returns a value, so a missing
        // widget is recorded as a failure and null is returned. A caller that must stop there has
        // to assert on the result itself.
        T* found = dialog_.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    ContactDialog dialog_;
};

TEST_F(ContactDialogTest, FormAsDesigned) {
    EXPECT_EQ(dialog_.size(), QSize(420, 250));
    EXPECT_EQ(dialog_.windowTitle(), "Dialog");
    EXPECT_TRUE(dialog_.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog_.testAttribute(Qt::WA_TranslucentBackground));

    struct Expected {
        const char* name;
        const char* parent;
        QRect geometry;
        const char* text;  // null: no text to check
    };
    const Expected widgets[] = {
        {"contactDialogMainFrame", "ContactDialog", {0, 0, 420, 250}, nullptr},
        {"titleLabel", "contactDialogMainFrame", {30, 20, 321, 20}, "联系我们"},
        {"closeButton", "contactDialogMainFrame", {370, 20, 16, 16}, ""},
        {"contactDialogChildWidget", "contactDialogMainFrame", {30, 50, 360, 170}, nullptr},
        {"emailIconLabel", "contactDialogChildWidget", {20, 20, 24, 24}, nullptr},
        {"qqIconLabel", "contactDialogChildWidget", {20, 70, 24, 24}, nullptr},
        {"phoneIconLabel", "contactDialogChildWidget", {20, 120, 24, 24}, nullptr},
        {"label_5", "contactDialogChildWidget", {50, 10, 101, 16}, "邮件"},
        {"label_7", "contactDialogChildWidget", {50, 60, 101, 16}, "QQ群"},
        {"label_9", "contactDialogChildWidget", {50, 110, 101, 16}, "客服热线"},
    };
    for (const Expected& expected : widgets) {
        SCOPED_TRACE(expected.name);
        QWidget* widget = child(expected.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), expected.parent);
        EXPECT_EQ(widget->geometry(), expected.geometry);
        // A row with a text must name a label or a push button, as the second cast is used without
        // a check. Rows for other widgets, and for the icon labels, keep the text null.
        if (expected.text != nullptr) {
            const auto* label = qobject_cast<QLabel*>(widget);
            const QString text =
                label != nullptr ? label->text() : qobject_cast<QPushButton*>(widget)->text();
            EXPECT_EQ(text, QString::fromUtf8(expected.text));
        }
    }
    for (const char* name : {"emailIconLabel", "qqIconLabel", "phoneIconLabel"}) {
        EXPECT_FALSE(child<QLabel>(name)->pixmap().isNull()) << name;
    }
    for (const char* name : {"copyEmailButton", "copyQQButton", "copyPhoneButton"}) {
        EXPECT_FALSE(child<QPushButton>(name)->icon().isNull()) << name;
        EXPECT_EQ(child<QPushButton>(name)->size(), QSize(16, 16)) << name;
    }
    auto* shadow =
        qobject_cast<QGraphicsDropShadowEffect*>(child("contactDialogMainFrame")->graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->blurRadius(), 30);
    EXPECT_EQ(shadow->offset(), QPointF(0, 0));
    test::expectReadable(&dialog_);
    test::saveScreenshot(&dialog_, QStringLiteral("contact-dialog"));
}

// Each contact row: its text, its copy button at the form's place (the text fits before it), and
// what the button puts on the clipboard.
struct Row {
    const char* label;
    const char* button;
    QPoint buttonPlace;
    // A pointer to the member, not the text itself, so that the same rows serve both kContacts and
    // kLong.
    QString SupportContacts::*contact;
};

const Row kRows[] = {
    {"label_6", "copyEmailButton", {140, 30}, &SupportContacts::email},
    {"label_8", "copyQQButton", {130, 80}, &SupportContacts::qqGroup},
    {"label_10", "copyPhoneButton", {150, 130}, &SupportContacts::phone},
};

TEST_F(ContactDialogTest, EachCopyButtonCopiesTheTextBesideIt) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.button);
        const QString contact = kContacts.*row.contact;
        auto* label = child<QLabel>(row.label);
        auto* button = child<QPushButton>(row.button);
        EXPECT_EQ(label->text(), contact);
        // Label and button share the row's y. In the first row the label starts at (50, 30) and
        // the button at (140, 30), which leaves 90 px for the text.
        EXPECT_EQ(label->pos(), QPoint(50, row.buttonPlace.y()));
        EXPECT_EQ(button->pos(), row.buttonPlace);
        // Overwrites whatever was copied before, so a button that does nothing can't pass on an
        // old clipboard text.
        clipboard->setText(QStringLiteral("something else"));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(clipboard->text(), contact);
    }
}

TEST_F(ContactDialogTest, CloseButtonClosesTheDialog) {
    QTest::mouseClick(child<QPushButton>("closeButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog_.isVisible());
}

TEST_F(ContactDialogTest, DraggingAnEmptySpotMovesTheDialog) {
    const QPoint start = dialog_.pos();
    // Right of and below the inner panel, which ends at x 389 and y 219, and clear of the title
    // and the close button, so that only the frame lies under the point.
    const QPoint grip(400, 235);
    const QPoint global = dialog_.mapToGlobal(grip);
    QWidget* under = dialog_.childAt(grip);
    ASSERT_NE(under, nullptr);
    // The press lands on the frame, which passes it on to the dialog.
    sendMouse(under, QEvent::MouseButtonPress, under->mapFrom(&dialog_, grip), global, Qt::LeftButton,
              Qt::LeftButton);
    // The local position stays at the grip, so the shift of (-60, 40) is carried by the global
    // position alone. A dialog that starts at (200, 150) must end at (140, 190).
    sendMouse(&dialog_, QEvent::MouseMove, grip, global + QPoint(-60, 40), Qt::NoButton, Qt::LeftButton);
    sendMouse(&dialog_, QEvent::MouseButtonRelease, grip, global + QPoint(-60, 40), Qt::LeftButton,
              Qt::NoButton);
    EXPECT_EQ(dialog_.pos(), start + QPoint(-60, 40));
    // The pointer goes back to where the press was, now with no button held. A dialog that still
    // followed it would return to its start, which the last check would notice.
    sendMouse(&dialog_, QEvent::MouseMove, grip, global, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(dialog_.pos(), start + QPoint(-60, 40));
}

// Contacts longer than the form foresaw: the copy button follows the text, a text too long for the
// panel is shortened with the whole contact as tooltip, and the button still copies it whole.
class LongContactDialogTest : public ContactDialogTest {
protected:
    // Static because the base class is built before the members of this class: a plain member
    // would not exist yet when the base constructor reads the contacts.
    static const SupportContacts kLong;
    LongContactDialogTest() : ContactDialogTest(kLong) {}
};

const SupportContacts LongContactDialogTest::kLong{
    QStringLiteral("customer-support-desk.jov-office@pellora.example.test"),
    QStringLiteral("2048000012345678"), QStringLiteral("+86 010-5550-0123 转 8000")};

TEST_F(LongContactDialogTest, TextAndButtonNeverOverlap) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.button);
        const QString contact = kLong.*row.contact;
        auto* label = child<QLabel>(row.label);
        auto* button = child<QPushButton>(row.button);
        EXPECT_TRUE(test::overflow(label).isEmpty()) << test::overflow(label).toStdString();
        // The form's x is the least the button may have; a longer text can only push it to the
        // right.
        EXPECT_GE(button->x(), row.buttonPlace.x());
        EXPECT_GT(button->x(), label->geometry().right());
        // right() is the last pixel inside a rectangle, x + width - 1. In the panel of 360 px a
        // button that touches the edge has a right() of 359, which is still allowed.
        EXPECT_LE(button->geometry().right(), label->parentWidget()->width() - 1);
        EXPECT_EQ(button->y(), row.buttonPlace.y());
        if (label->text() != contact) {
            EXPECT_EQ(label->toolTip(), contact);
        }
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(clipboard->text(), contact);
    }
    // Makes sure that at least one row takes the shortened path. If every text fitted, the tooltip
    // check in the loop would never run.
    EXPECT_NE(child<QLabel>("label_6")->text(), kLong.email) << "the e-mail address is too long to fit";
    test::expectReadable(&dialog_);
    test::saveScreenshot(&dialog_, QStringLiteral("contact-dialog-long"));
}

// The second entry is a null string and the other two are those of kContacts, so the test can tell
// whether a missing contact affects its own row only.
class MissingContactDialogTest : public ContactDialogTest {
protected:
    MissingContactDialogTest()
        : ContactDialogTest(SupportContacts{kContacts.email, QString(), kContacts.phone}) {}
};

TEST_F(MissingContactDialogTest, RowWithoutContactHasNoCopyButton) {
    EXPECT_TRUE(child<QLabel>("label_8")->text().isEmpty());
    // The button still exists and is found by name; it is hidden, not removed.
    EXPECT_FALSE(child<QPushButton>("copyQQButton")->isVisible());
    EXPECT_TRUE(child<QPushButton>("copyEmailButton")->isVisible());
    EXPECT_TRUE(child<QPushButton>("copyPhoneButton")->isVisible());
}

}  // namespace
}  // namespace pellora::detect
