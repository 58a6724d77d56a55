/*
 * Builds a modal warning box from plain Qt widgets and reports the user's choice as the result of
 * exec(). The constructor stacks title bar, icon with message, and button row; makeButton wires
 * both buttons to onClicked, which ends the dialog with a code, and askRetry turns that code into
 * a bool. The shadow widget is created hidden beside the dialog, not inside it, so the destructor
 * has to free it.
 */
#include "ui/MyMessageBox.h"

#include "ui/ShadowWidget.h"
#include "ui/TitleBar.h"
#include "ui/UiEnvironment.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace pellora::detect {

namespace {

const QString kCloseButtonStyle = QStringLiteral(
    "QPushButton{border-image: url(:/image/title_close.png);}"
    "QPushButton:hover{border-image: url(:/image/title_close_hover.png);}"
    "QPushButton:pressed{border-image: url(:/image/title_close_down.png);}");

constexpr int kFontPointSize = 10;

// Takes the palette by value, so the caller's copy keeps its colours; QPalette::All covers the
// active, inactive and disabled groups alike.
QPalette blackTextPalette(QPalette palette) {
    palette.setColor(QPalette::All, QPalette::WindowText, Qt::black);
    return palette;
}

}  // namespace

MyMessageBox::MyMessageBox(QWidget* parent, const QString& title, const QString& message)
    : QDialog(nullptr), shadow_(new ShadowWidget(parent, Qt::white)) {
    // Has to come before the icon and style sheets below use their :/image/ paths, because
    // install() is what registers the images.
    UiEnvironment::install();
    shadow_->hide();

    setWindowFlag(Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    const QFont font(QString::fromLatin1(kLabelFontFamily), kFontPointSize);
    const QPalette palette = blackTextPalette(this->palette());
    // Set before makeButton runs, since that reads font() for its buttons.
    setFont(font);

    titleBar_ = new TitleBar(this, Qt::white);
    titleBar_->hideMaximizeButton();
    titleBar_->hideMinimizeButton();
    titleBar_->hideIconLabel();
    titleBar_->titleLabel()->setText(title);
    titleBar_->titleLabel()->setFont(font);
    titleBar_->titleLabel()->setPalette(palette);
    titleBar_->setContentsMargins(0, 0, 0, 0);
    titleBar_->setCloseButtonStyle(kCloseButtonStyle);

    messageLabel_ = new QLabel(message, this);
    messageLabel_->setObjectName(QStringLiteral("messageLabel"));
    messageLabel_->setFont(font);
    messageLabel_->setPalette(palette);

    iconLabel_ = new QLabel(this);
    iconLabel_->setObjectName(QStringLiteral("iconLabel"));
    iconLabel_->setPixmap(QPixmap(QStringLiteral(":/image/warn_icon.png")));

    retryButton_ = makeButton(QStringLiteral("重试"), "retryButton");
    cancelButton_ = makeButton(QStringLiteral("取消"), "cancelButton");
    for (QPushButton* button : {retryButton_, cancelButton_}) {
        button->setPalette(palette);
    }

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("contentWidget"));
    QPalette white = content_->palette();
    white.setColor(QPalette::All, QPalette::Window, Qt::white);
    content_->setPalette(white);
    content_->setAutoFillBackground(true);
    auto* contentLayout = new QHBoxLayout(content_);
    // Adding the labels to this layout moves them from the dialog to content_, so they sit on its
    // white background.
    contentLayout->addWidget(iconLabel_);
    contentLayout->addWidget(messageLabel_);
    // A label's own contents margins give way to its frame's when it is polished: the space
    // around the icon (40, 40, 5, 40) and the message (0, 40, 40, 40) lives in the layout.
    contentLayout->setContentsMargins(40, 40, 40, 40);
    contentLayout->setSpacing(5);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonRow->addWidget(retryButton_);
    buttonRow->addWidget(cancelButton_);
    buttonRow->setSpacing(20);
    buttonRow->setContentsMargins(20, 10, 20, 10);

    auto* mainLayout = new QVBoxLayout(this);
    // One pixel on each side stays free of children and shows the dialog's own background as a
    // thin border.
    mainLayout->setContentsMargins(1, 1, 1, 1);
    mainLayout->addWidget(titleBar_);
    mainLayout->addWidget(content_);
    mainLayout->addLayout(buttonRow);
    mainLayout->setSpacing(0);
}

MyMessageBox::~MyMessageBox() {
    // The guard is null if the parent has already deleted the shadow, and deleting null does
    // nothing. With a null parent, as in askRetry, nothing else would free it.
    delete shadow_.data();
}

bool MyMessageBox::askRetry(const QString& title, const QString& message) {
    MyMessageBox box(nullptr, title, message);
    // Cancel (65536) and closing (0) both differ from 16384, so they count as a refusal.
    return box.exec() == kRetryResult;
}

QPushButton* MyMessageBox::makeButton(const QString& text, const char* objectName) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFont(font());
    button->setMinimumSize(90, 30);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, &MyMessageBox::onClicked);
    return button;
}

void MyMessageBox::onClicked() {
    if (sender() == retryButton_) {
        done(kRetryResult);
    } else if (sender() == cancelButton_) {
        done(kCancelResult);
    }
}

}  // namespace pellora::detect
