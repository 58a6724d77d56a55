#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

namespace pellora::detect {

// Moves a frameless top-level window while the left button is held on it: through the window
// manager's own move where it offers one (it also works where a program may not place its
// windows), else by following the mouse.
class WindowDrag {
public:
    enum class Start { None, BySystem, ByHand };

    // On a press: starts a move of `window` for the left button. A move by hand wants the
    // following mouse events, so the caller accepts the press then.
    Start press(QWidget* window, const QMouseEvent* event);
    // True when it moved the window.
    bool move(QWidget* window, const QMouseEvent* event);
    // True when this release ended a move by hand.
    bool release(const QMouseEvent* event);

    bool isDragging() const { return dragging_; }

private:
    bool dragging_ = false;
    // Global mouse position at the press.
    QPoint dragStart_;
    // Top-left of the window's frame at the press.
    QPoint windowStart_;
};

}  // namespace pellora::detect
