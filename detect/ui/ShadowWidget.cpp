#include "ui/ShadowWidget.h"

#include <QPainter>
#include <QPainterPath>

namespace pellora::detect {

ShadowWidget::ShadowWidget(QWidget* parent, QColor background) : QWidget(parent), background_(background) {}

void ShadowWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath inside;
    inside.setFillRule(Qt::WindingFill);
    inside.addRect(QRectF(1, 1, width() - 2, height() - 2));
    painter.fillPath(inside, background_);
    // Half a pixel in, so that the 1 px outline covers the outermost pixels on all four sides.
    painter.setPen(QColor(0, 0, 0, 50));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
}

}  // namespace pellora::detect
