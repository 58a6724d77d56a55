/*
 * Declares a dialog that owns its form, keeps the contacts it shows, and handles button clicks and
 * window drags itself.
 */
#pragma once

#include "ui/SupportContacts.h"
#include "ui/WindowDrag.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;

namespace Ui {
// Only declared here, so that code including this header does not need the generated form header.
class ContactDialog;
}

namespace pellora::detect {

// Shows where users reach support, each contact with a button that copies it to the clipboard.
class ContactDialog : public QDialog {
    Q_OBJECT

public:
    ContactDialog(QWidget* parent, const SupportContacts& contacts);
    // Defined in the source file, because the unique_ptr can delete the form only where its class
    // is complete.
    ~ContactDialog() override;

public Q_SLOTS:
    void rece_close_button_clicked();
    void rece_copy_email_button_clicked();
    void rece_copy_qq_button_clicked();
    void rece_copy_phone_button_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showContact(QLabel* label, QPushButton* copyButton, const QString& text);
    static void copyToClipboard(const QString& text);

    std::unique_ptr<Ui::ContactDialog> ui_;
    SupportContacts contacts_;
    WindowDrag drag_;
};

}  // namespace pellora::detect
