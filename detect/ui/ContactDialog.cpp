/*
 * Builds a frameless support dialog from its form, fills in three contacts, and copies one to the
 * clipboard when its button is clicked. The constructor sets up the form before it touches the
 * widgets, then lays out each contact together with its button. The copy slots take the text from
 * the stored contacts and not from the labels, which may show a shortened form. With no title bar
 * to hold, mouse events go to the drag helper first and reach QDialog only when it leaves them.
 */
#include "ui/ContactDialog.h"

#include "ui/UiEnvironment.h"
#include "ui_ContactDialog.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>

namespace pellora::detect {

namespace {

// Space between a contact and its copy button, and kept free at the panel's right edge.
constexpr int kCopyButtonGap = 4;
constexpr int kPanelPadding = 20;

}  // namespace

ContactDialog::ContactDialog(QWidget* parent, const SupportContacts& contacts)
    : QDialog(parent), ui_(std::make_unique<Ui::ContactDialog>()), contacts_(contacts) {
    UiEnvironment::install();
    setWindowFlag(Qt::FramelessWindowHint);
    ui_->setupUi(this);
    // Lets what lies behind the window show through where nothing is painted, so the soft shadow
    // blends into it.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0);
    shadow->setColor(Qt::gray);
    shadow->setBlurRadius(30);
    // The frame becomes the effect's owner here, so nothing else has to delete it.
    ui_->contactDialogMainFrame->setGraphicsEffect(shadow);

    connect(ui_->closeButton, &QPushButton::clicked, this, &ContactDialog::rece_close_button_clicked);
    connect(ui_->copyEmailButton, &QPushButton::clicked, this,
            &ContactDialog::rece_copy_email_button_clicked);
    connect(ui_->copyQQButton, &QPushButton::clicked, this, &ContactDialog::rece_copy_qq_button_clicked);
    connect(ui_->copyPhoneButton, &QPushButton::clicked, this,
            &ContactDialog::rece_copy_phone_button_clicked);

    ui_->emailIconLabel->setPixmap(QPixmap(QStringLiteral(":/image/email.png")));
    ui_->qqIconLabel->setPixmap(QPixmap(QStringLiteral(":/image/qq.png")));
    ui_->phoneIconLabel->setPixmap(QPixmap(QStringLiteral(":/image/phone.png")));
    const QIcon copyIcon(QStringLiteral(":/image/copy.png"));
    for (QPushButton* button : {ui_->copyEmailButton, ui_->copyQQButton, ui_->copyPhoneButton}) {
        button->setIcon(copyIcon);
    }

    showContact(ui_->label_6, ui_->copyEmailButton, contacts_.email);
    showContact(ui_->label_8, ui_->copyQQButton, contacts_.qqGroup);
    showContact(ui_->label_10, ui_->copyPhoneButton, contacts_.phone);
}

ContactDialog::~ContactDialog() = default;

// The copy button sits at its form place when the contact fits before it, else right after the
// text; a contact too long for the panel is shortened in the middle and shown whole as tooltip.
void ContactDialog::showContact(QLabel* label, QPushButton* copyButton, const QString& text) {
    // The style may change the font, so it is applied before the text is measured.
    label->ensurePolished();
    const QFontMetrics metrics(label->font());
    const int rightEdge = label->parentWidget()->width() - kPanelPadding;
    // With a parent 300 wide, a button 20 wide and the label at x 60, rightEdge is 280 and room is
    // 196.
    const int room = rightEdge - copyButton->width() - kCopyButtonGap - label->x();
    const QString shown =
        metrics.horizontalAdvance(text) <= room ? text : metrics.elidedText(text, Qt::ElideMiddle, room);
    // In the same example, with the button's form place at 200, a text 100 wide leaves it there,
    // and one 190 wide moves it to 254, where it ends at 274.
    const int copyX =
        std::max(copyButton->x(), label->x() + metrics.horizontalAdvance(shown) + kCopyButtonGap);
    copyButton->move(copyX, copyButton->y());
    // An empty contact has nothing to copy, so its button is hidden.
    copyButton->setVisible(!text.isEmpty());
    label->resize(copyX - kCopyButtonGap - label->x(), label->height());
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

void ContactDialog::copyToClipboard(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(text);
    }
}

void ContactDialog::rece_close_button_clicked() {
    window()->close();
}

void ContactDialog::rece_copy_email_button_clicked() {
    copyToClipboard(contacts_.email);
}

void ContactDialog::rece_copy_qq_button_clicked() {
    copyToClipboard(contacts_.qqGroup);
}

void ContactDialog::rece_copy_phone_button_clicked() {
    copyToClipboard(contacts_.phone);
}

void ContactDialog::mousePressEvent(QMouseEvent* event) {
    if (drag_.press(this, event) == WindowDrag::Start::None) {
        QDialog::mousePressEvent(event);
    }
}

void ContactDialog::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_.move(this, event)) {
        QDialog::mouseMoveEvent(event);
    }
}

void ContactDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (!drag_.release(event)) {
        QDialog::mouseReleaseEvent(event);
    }
}

}  // namespace pellora::detect
