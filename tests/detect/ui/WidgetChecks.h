#pragma once

#include "detect/support/QtPrinters.h"

#include <QEvent>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class QWidget;

namespace pellora::detect::test {

// A text the user sees and the label or button that shows it.
struct ShownText {
    QWidget* widget;
    QString text;
};

// The non-empty texts of the labels and buttons under `root` that are visible with it.
std::vector<ShownText> shownTexts(QWidget* root);

// The characters of `text` that the widget's font, as resolved on this machine, cannot draw.
QString missingCharacters(QWidget* widget, const QString& text);

// The part of the widget that its ancestors leave visible, in its own coordinates.
QRect unclippedRect(const QWidget* widget);

// Where a text must fit: inside its widget, or inside the part of its widget that the ancestors
// leave visible (the window as it is shown, rather than a form's widgets at their places).
enum class Room { Own, Visible };

// Empty when the widget's text fits its room; else a description of what sticks out.
QString overflow(QWidget* widget, Room room = Room::Visible);

// Fails the current test for every two of the visible `widgets` (children of one parent) that
// overlap, and for every one that draws above its parent's top or below its bottom (a container
// draws its children only).
void expectStacked(const QList<QWidget*>& widgets);

// Fails the current test for every shown text under `root` that has a character its font lacks or
// that does not fit its room.
void expectReadable(QWidget* root, Room room = Room::Visible);

// Saves a picture of the widget as NAME.png in the build folder's screenshot folder.
QString saveScreenshot(QWidget* widget, const QString& name);

// Delivers one mouse event at explicit local and global positions.
void sendMouse(QWidget* target, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButton button,
               Qt::MouseButtons buttons);

}  // namespace pellora::detect::test
