#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

namespace pellora::detect {

// The top-level windows on the user's screen.
class IWindowList {
public:
    virtual ~IWindowList() = default;
    // The process ids of the visible top-level windows, topmost window first (one entry per
    // window; windows that name no process are left out). None when the windows cannot be listed:
    // no display to ask, or a session whose windows the display does not all hold.
    virtual std::optional<std::vector<qint64>> visibleWindowProcesses() const = 0;
};

}  // namespace pellora::detect
