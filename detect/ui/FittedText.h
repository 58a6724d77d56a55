#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace pellora::detect {

// The part of a widget's contents that its parents leave visible, in its own coordinates: a
// label moved partly beyond its parent shows only that part.
QRect visibleContentsRect(const QWidget* widget);

// Shows a one-line text in a label, shortened with an ellipsis when it is wider than the label's
// visible part; the whole text is then the label's tooltip.
void setFittedText(QLabel* label, const QString& text);

}  // namespace pellora::detect
