#include "ui/FittedText.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

namespace pellora::detect {

QRect visibleContentsRect(const QWidget* widget) {
    QRect visible = widget->contentsRect();
    QPoint offset;  // of `widget` in the coordinates of `ancestor`
    const QWidget* child = widget;
    for (const QWidget* ancestor = widget->parentWidget(); ancestor != nullptr && !child->isWindow();
         ancestor = ancestor->parentWidget()) {
        offset += child->pos();
        visible &= ancestor->rect().translated(-offset);
        child = ancestor;
    }
    return visible;
}

void setFittedText(QLabel* label, const QString& text) {
    label->ensurePolished();
    const QFontMetrics metrics(label->font());
    const int room = visibleContentsRect(label).width();
    if (text.isEmpty() || metrics.horizontalAdvance(text) <= room) {
        label->setText(text);
        label->setToolTip(QString());
        return;
    }
    label->setText(metrics.elidedText(text, Qt::ElideRight, room));
    label->setToolTip(text);
}

}  // namespace pellora::detect
