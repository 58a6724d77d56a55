#pragma once

#include "ui/WindowDrag.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QPushButton;

namespace pellora::detect {

// A frameless window's own title bar: icon, title, and minimise, maximise and close buttons that act
// on the bar's window. Pressing on the bar moves the window.
class TitleBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 30;

    TitleBar(QWidget* parent, QColor background);

    // Shows whether the next click of the maximise button maximises or restores.
    void refreshMaximizeButton();
    void hideMinimizeButton();
    void hideMaximizeButton();
    void hideIconLabel();
    void setCloseButtonStyle(const QString& styleSheet);

    QLabel* titleLabel() const { return titleLabel_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // For a host window that installs the bar as its event filter: follows its title, icon and state.
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void onClicked();

private:
    QPushButton* makeButton(const char* objectName, const QString& toolTip, QSize size);

    QLabel* iconLabel_;
    QLabel* titleLabel_;
    QPushButton* minimizeButton_;
    QPushButton* maximizeButton_;
    QPushButton* closeButton_;
    WindowDrag drag_;
};

}  // namespace pellora::detect
