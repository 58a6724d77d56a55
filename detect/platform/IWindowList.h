#pragma once

#include <QtGlobal>
#include <vector>

namespace pellora::detect {

// The top-level windows on the user's screen.
class IWindowList {
public:
    virtual ~IWindowList() = default;
    // The process ids of the visible top-level windows, topmost window first (one entry per
    // window; windows that name no process are left out). Empty without a display.
    virtual std::vector<qint64> visibleWindowProcesses() const = 0;
};

}  // namespace pellora::detect
