/*
 * Renders the shadow widget into an image and compares single pixels of its fill and outline.
 */
#include "ui/ShadowWidget.h"

#include <gtest/gtest.h>

#include <QImage>

namespace pellora::detect {
namespace {

// DrawChildren alone leaves out the window background, so on the transparent image only the
// widget's own painting shows and the outline's alpha can be read directly.
QImage paint(ShadowWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(ShadowWidgetTest, FillsInsideAFaintOutline) {
    ShadowWidget widget(nullptr, QColor(0x20, 0xA0, 0x60));
    widget.resize(40, 30);
    const QImage image = paint(widget);

    // At 40 x 30 the outline takes columns 0 and 39 and rows 0 and 29, so (1, 1) and (38, 28) are
    // the outermost filled corners.
    for (const QPoint inside : {QPoint(1, 1), QPoint(20, 15), QPoint(38, 28)}) {
        EXPECT_EQ(image.pixelColor(inside), QColor(0x20, 0xA0, 0x60)) << inside.x() << "," << inside.y();
    }
    // The outline: black at alpha 50 on every side, the outermost pixels included.
    for (const QPoint edge : {QPoint(0, 15), QPoint(39, 15), QPoint(20, 0), QPoint(20, 29)}) {
        const QColor colour = image.pixelColor(edge);
        EXPECT_EQ(colour.alpha(), 50) << edge.x() << "," << edge.y();
        EXPECT_EQ(colour.red() + colour.green() + colour.blue(), 0) << edge.x() << "," << edge.y();
    }
}

}  // namespace
}  // namespace pellora::detect
