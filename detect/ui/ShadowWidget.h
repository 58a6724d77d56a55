#pragma once

#include <QColor>
#include <QWidget>

namespace pellora::detect {

// A widget that paints its background inside a faint outline.
class ShadowWidget : public QWidget {
    Q_OBJECT

public:
    ShadowWidget(QWidget* parent, QColor background);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_;
};

}  // namespace pellora::detect
