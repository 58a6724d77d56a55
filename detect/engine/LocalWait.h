#pragma once

#include <functional>

namespace pellora::detect {

// Lets time pass on the window's thread without freezing the window: a local event loop that a
// single-shot timer ends. Queued events (answers, timers) are delivered during the wait.
class LocalWait {
public:
    static void forMs(int ms);
    // Ends as soon as the condition holds (looked at every pollMs) or after ms; true when it held.
    static bool until(int ms, const std::function<bool()>& condition, int pollMs = 25);
};

}  // namespace pellora::detect
