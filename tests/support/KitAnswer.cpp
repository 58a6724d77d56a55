/*
 * Hands one text from the thread that calls finish() to the one blocked in wait(), through done_
 * and text_ under lock_.
 */
#include "support/KitAnswer.h"

namespace pellora::test {

std::string failureText(int code, const std::string& result, const std::string& message) {
    return "failed " + std::to_string(code) + " " + result + ": " + message;
}

void KitAnswer::finish(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock_);
    text_ = done_ ? "answered twice" : text;
    done_ = true;
    changed_.notify_all();
}

std::string KitAnswer::wait() {
    std::unique_lock<std::mutex> lock(lock_);
    const auto done = [this] { return done_; };
    // Waits without a deadline, since adding milliseconds::max() to the current time would
    // overflow.
    if (limit_ == kNoLimit) {
        changed_.wait(lock, done);
    } else if (!changed_.wait_for(lock, limit_, done)) {
        return "no answer";
    }
    return text_;
}

}  // namespace pellora::test
