#include "engine/LocalWait.h"

#include <QEventLoop>
#include <QTimer>

namespace pellora::detect {

void LocalWait::forMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool LocalWait::until(int ms, const std::function<bool()>& condition, int pollMs) {
    if (condition()) {
        return true;
    }
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer look;
    bool held = false;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            held = true;
            loop.quit();
        }
    });
    deadline.start(ms);
    look.start(pollMs);
    loop.exec();
    return held || condition();
}

}  // namespace pellora::detect
