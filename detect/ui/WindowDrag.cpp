/*
 * A press either hands the move to the windowing system or records the two start points that a
 * move by hand builds on. Only the second sets dragging_, so after a system move the other two
 * calls return false.
 */
#include "ui/WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace pellora::detect {

WindowDrag::Start WindowDrag::press(QWidget* window, const QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !window->isWindow()) {
        return Start::None;
    }
    if (QWindow* handle = window->windowHandle(); handle != nullptr && handle->startSystemMove()) {
        dragging_ = false;
        return Start::BySystem;
    }
    dragging_ = true;
    dragStart_ = event->globalPosition().toPoint();
    windowStart_ = window->frameGeometry().topLeft();
    return Start::ByHand;
}

bool WindowDrag::move(QWidget* window, const QMouseEvent* event) {
    if (!dragging_) {
        return false;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere (another window took the mouse): the drag is over.
        dragging_ = false;
        return false;
    }
    // Measured from the press, so rounding cannot add up: window at (100, 100), mouse from (150,
    // 110) to (170, 140), gives (120, 130).
    window->move(windowStart_ + (event->globalPosition().toPoint() - dragStart_));
    return true;
}

bool WindowDrag::release(const QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        return false;
    }
    dragging_ = false;
    return true;
}

}  // namespace pellora::detect
