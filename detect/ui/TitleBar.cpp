/*
 * Gives a frameless window a drawn title bar whose buttons and mouse presses act on the top-level
 * window that holds it. Clicks go through one slot that tells the buttons apart by sender(), while
 * mouse events pass to drag_, whose answers decide whether the bar handles them or leaves them to
 * others. In the other direction, eventFilter copies the window's title and icon into the labels
 * and keeps the maximise button in step, but only once the window has installed the bar as its
 * filter.
 */
#include "ui/TitleBar.h"

#include "ui/UiEnvironment.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

namespace pellora::detect {

namespace {

// The constructor and refreshMaximizeButton set this dynamic property to "maximize" or "restore".
// Style sheets can select on it, so its name and values must stay in step with such selectors.
constexpr char kMaximizeProperty[] = "maximizeProperty";
constexpr int kIconSize = 30;

const QString kCloseButtonStyle = QStringLiteral(
    "QPushButton{border-image: url(:/image/close-normal.png);}"
    "QPushButton:hover{border-image: url(:/image/close-hover.png);}"
    "QPushButton:pressed{border-image: url(:/image/close-press.png);}");

}  // namespace

TitleBar::TitleBar(QWidget* parent, QColor background) : QWidget(parent) {
    UiEnvironment::install();
    setFixedHeight(kHeight);
    QPalette palette = this->palette();
    // A child widget normally lets its parent show through; this brush takes effect only together
    // with setAutoFillBackground below.
    palette.setBrush(QPalette::All, QPalette::Window, background);
    setPalette(palette);
    setAutoFillBackground(true);

    iconLabel_ = new QLabel(this);
    iconLabel_->setFixedSize(kIconSize, kIconSize);
    iconLabel_->setScaledContents(true);
    titleLabel_ = new QLabel(this);
    titleLabel_->setObjectName(QStringLiteral("whiteLabel"));
    // The expanding title takes up the spare width and so keeps the buttons at the right edge.
    titleLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    minimizeButton_ = makeButton("minimizeButton", QStringLiteral("Minimize"), QSize(30, 25));
    maximizeButton_ = makeButton("maximizeButton", QStringLiteral("Maximize"), QSize(30, 25));
    maximizeButton_->setProperty(kMaximizeProperty, QStringLiteral("maximize"));
    closeButton_ = makeButton("closeButton", QStringLiteral("Close"), QSize(30, 30));
    closeButton_->setStyleSheet(kCloseButtonStyle);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(iconLabel_);
    // This gap stays when the icon is hidden: the title then starts at x = 5 instead of 30 + 5 =
    // 35.
    layout->addSpacing(5);
    layout->addWidget(titleLabel_);
    layout->addWidget(minimizeButton_);
    layout->addWidget(maximizeButton_);
    layout->addWidget(closeButton_);
}

QPushButton* TitleBar::makeButton(const char* objectName, const QString& toolTip, QSize size) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFlat(true);
    button->setFixedSize(size);
    button->setToolTip(toolTip);
    connect(button, &QPushButton::clicked, this, &TitleBar::onClicked);
    return button;
}

void TitleBar::onClicked() {
    QWidget* window = this->window();
    if (!window->isWindow()) {
        return;
    }
    const QObject* button = sender();
    if (button == minimizeButton_) {
        window->showMinimized();
    } else if (button == maximizeButton_) {
        if (window->isMaximized()) {
            window->showNormal();
        } else {
            window->showMaximized();
        }
    } else if (button == closeButton_) {
        // close() sends the window a close event, so the window can still refuse; a QDialog ends
        // with result 0.
        window->close();
    }
}

void TitleBar::refreshMaximizeButton() {
    QWidget* window = this->window();
    if (!window->isWindow()) {
        return;
    }
    if (window->isMaximized()) {
        maximizeButton_->setToolTip(tr("Restore"));
        maximizeButton_->setProperty(kMaximizeProperty, QStringLiteral("restore"));
    } else {
        maximizeButton_->setProperty(kMaximizeProperty, QStringLiteral("maximize"));
        maximizeButton_->setToolTip(tr("Maximize"));
    }
    // Style sheets keyed on the property only see its new value after a fresh polish, and only
    // through the button's own style (the style-sheet style, where a style sheet applies).
    QStyle* style = maximizeButton_->style();
    style->unpolish(maximizeButton_);
    style->polish(maximizeButton_);
}

void TitleBar::hideMinimizeButton() {
    minimizeButton_->hide();
}

void TitleBar::hideMaximizeButton() {
    maximizeButton_->hide();
}

void TitleBar::hideIconLabel() {
    iconLabel_->hide();
}

void TitleBar::setCloseButtonStyle(const QString& styleSheet) {
    // The new sheet replaces the old one whole, so it must bring its own hover and pressed rules.
    closeButton_->setStyleSheet(styleSheet);
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    // The window manager's move takes the mouse from here on; the press itself is not ours.
    if (drag_.press(window(), event) == WindowDrag::Start::ByHand) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TitleBar::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_.move(window(), event)) {
        QWidget::mouseMoveEvent(event);
    }
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!drag_.release(event)) {
        QWidget::mouseReleaseEvent(event);
    }
}

// QWidget's own handler would pass the second press to mousePressEvent and so could start another
// drag; this override prevents that.
void TitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click does not maximise.
    event->accept();
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
    // Null when the watched object is not a widget; the title and icon cases then fall through to
    // the button refresh.
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::WindowTitleChange:
            if (widget != nullptr) {
                titleLabel_->setText(widget->windowTitle());
                // Returning true ends delivery here, so the watched window's own handler does not
                // get the event.
                return true;
            }
            [[fallthrough]];
        case QEvent::WindowIconChange:
            if (widget != nullptr) {
                iconLabel_->setPixmap(widget->windowIcon().pixmap(iconLabel_->size()));
                return true;
            }
            [[fallthrough]];
        case QEvent::WindowStateChange:
        case QEvent::Resize:
            refreshMaximizeButton();
            return true;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

}  // namespace pellora::detect
