#pragma once

#include <functional>
#include <vector>

class QEventLoop;

namespace pellora::detect {

// Lets time pass on the window's thread without freezing the window: a local event loop that a
// single-shot timer ends. Queued events (answers, timers) are delivered during the wait.
//
// A wait ends before its time only when it is stopped or the program is ending (the application
// leaves its event loops), and then says so: the caller must not go on as if the time had passed.
// Once stopped, every later wait ends at once until reset.
class LocalWait {
public:
    enum class End {
        // The condition held.
        Held,
        // The whole time passed.
        TimeUp,
        // Stopped, or the program is ending.
        Stopped,
    };

    LocalWait() = default;
    LocalWait(const LocalWait&) = delete;
    LocalWait& operator=(const LocalWait&) = delete;

    // Waits ms; false when the wait was stopped before its time.
    bool forMs(int ms);
    // Ends as soon as the condition holds (looked at every pollMs) or after ms.
    End until(int ms, const std::function<bool()>& condition, int pollMs = 25);

    // Ends the waits under way and every later one.
    void stop();
    void reset() { stopped_ = false; }
    bool isStopped() const { return stopped_; }

private:
    End run(int ms, const std::function<bool()>& condition, int pollMs);

    bool stopped_ = false;
    // The loops of the waits under way, innermost last.
    std::vector<QEventLoop*> loops_;
};

}  // namespace pellora::detect
