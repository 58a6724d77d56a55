#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

namespace pellora::detect {

class ShadowWidget;
class TitleBar;

// A frameless warning box with the buttons Retry and Cancel; shown modally by its caller.
class MyMessageBox : public QDialog {
    Q_OBJECT

public:
    // What exec() returns; closing the box otherwise (its close button, Escape) gives 0.
    static constexpr int kRetryResult = 16384;
    static constexpr int kCancelResult = 65536;

    // The box itself has no parent; `parent` only owns its (never shown) shadow.
    MyMessageBox(QWidget* parent, const QString& title, const QString& message);
    ~MyMessageBox() override;

    // Shows a box modally; true when the user chose Retry.
    static bool askRetry(const QString& title, const QString& message);

private Q_SLOTS:
    void onClicked();

private:
    QPushButton* makeButton(const QString& text, const char* objectName);

    // Held by a guard: a parent given to the box may delete it first.
    QPointer<ShadowWidget> shadow_;
    TitleBar* titleBar_;
    QLabel* iconLabel_;
    QLabel* messageLabel_;
    QWidget* content_;
    QPushButton* retryButton_;
    QPushButton* cancelButton_;
};

}  // namespace pellora::detect
