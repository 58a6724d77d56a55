#pragma once

#include <QtGlobal>
#include <optional>
#include <set>
#include <vector>

namespace pellora::detect {

class IWindowList;
struct ProcessInfo;

// The windows the user has open, listed once. Where they cannot be listed (no display, a Wayland
// session), every office program of the user counts as showing one: it may hold documents not yet
// saved, so what must wait for closed programs waits rather than guess.
class OpenWindows {
public:
    explicit OpenWindows(const IWindowList& windows);

    bool areListed() const { return listed_.has_value(); }
    // The processes of the visible top-level windows, topmost window first; none when the windows
    // cannot be listed.
    const std::vector<qint64>& listedProcesses() const;
    // Whether the process counts as showing a window.
    bool counts(const ProcessInfo& process) const;

private:
    std::optional<std::vector<qint64>> listed_;
    std::set<qint64> shown_;
};

}  // namespace pellora::detect
