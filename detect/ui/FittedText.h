#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace pellora::detect {

// The width of a widget's contents that its parents leave visible: a label reaching beyond the
// right edge of its parent shows only the part inside. Only the width counts: a line that is
// still below its list's bottom is shown whole once the list has grown.
int visibleContentsWidth(const QWidget* widget);

// Shows a one-line text in a label, shortened with an ellipsis when it is wider than the label's
// visible width; the whole text is then the label's tooltip.
void setFittedText(QLabel* label, const QString& text);

}  // namespace pellora::detect
