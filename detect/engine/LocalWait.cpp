#include "engine/LocalWait.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace pellora::detect {

bool LocalWait::forMs(int ms) {
    return run(ms, {}, 0) == End::TimeUp;
}

LocalWait::End LocalWait::until(int ms, const std::function<bool()>& condition, int pollMs) {
    return run(ms, condition, pollMs);
}

void LocalWait::stop() {
    stopped_ = true;
    for (QEventLoop* loop : loops_) {
        loop->quit();
    }
}

LocalWait::End LocalWait::run(int ms, const std::function<bool()>& condition, int pollMs) {
    if (stopped_) {
        return End::Stopped;
    }
    if (condition && condition()) {
        return End::Held;
    }
    QEventLoop loop;
    std::optional<End> end;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        end = End::TimeUp;
        loop.quit();
    });
    QTimer look;
    if (condition) {
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (!end && condition()) {
                end = End::Held;
                loop.quit();
            }
        });
        look.start(pollMs);
    }
    deadline.start(ms);
    loops_.push_back(&loop);
    // Returns at once when the application has already left its event loops.
    loop.exec();
    loops_.erase(std::find(loops_.begin(), loops_.end(), &loop));
    // Ended by neither the time nor the condition: the program is ending. A stop that came
    // while the loop was ending counts too, so that the caller goes no further.
    if (!end || stopped_) {
        stopped_ = true;
        return End::Stopped;
    }
    return *end;
}

}  // namespace pellora::detect
