/*
 * Fits a text into the part of a label that its parents do not cut off, eliding it at the end and
 * keeping the whole text as tooltip when it is too wide.
 */
#include "ui/FittedText.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace pellora::detect {

int visibleContentsWidth(const QWidget* widget) {
    const QRect contents = widget->contentsRect();
    int left = contents.left();
    int right = contents.right();
    int offset = 0;  // of `widget` in the coordinates of `ancestor`
    const QWidget* child = widget;
    // A window's x is a position on the screen, so the walk ends there.
    for (const QWidget* ancestor = widget->parentWidget(); ancestor != nullptr && !child->isWindow();
         ancestor = ancestor->parentWidget()) {
        offset += child->x();
        left = std::max(left, -offset);
        // A label at x 250, 100 wide in a parent 300 wide, has its right edge cut from 99 to 49,
        // which leaves 50 pixels.
        right = std::min(right, ancestor->width() - 1 - offset);
        child = ancestor;
    }
    // A widget wholly outside an ancestor ends with right below left, hence the floor of 0.
    return std::max(0, right - left + 1);
}

void setFittedText(QLabel* label, const QString& text) {
    label->ensurePolished();
    const QFontMetrics metrics(label->font());
    const int room = visibleContentsWidth(label);
    if (text.isEmpty() || metrics.horizontalAdvance(text) <= room) {
        label->setText(text);
        // Clears the tooltip that an earlier, longer text may have left.
        label->setToolTip(QString());
        return;
    }
    label->setText(metrics.elidedText(text, Qt::ElideRight, room));
    label->setToolTip(text);
}

}  // namespace pellora::detect
