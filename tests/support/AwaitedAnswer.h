#pragma once

#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"

// Host callbacks that keep the one value or failure a call delivered, for tests that go on with
// the value (a session, a ticket) in the next call.
namespace pellora::test {

template <typename T>
class AwaitedAnswer : public INimbCallback<T> {
public:
    bool isCanceled() override { return false; }
    void onSuccessed(const T& value) override {
        finish([&] { value_ = value; });
    }
    void onFailed(int code, const std::string& result, const std::string&) override {
        finish([&] { failure_ = std::to_string(code) + " " + result; });
    }
    // The value; fails the test (by throwing) when the call failed or did not answer.
    T value() {
        wait();
        if (!value_) {
            throw std::runtime_error("no value: the call failed with \"" + failure_ + "\"");
        }
        return *value_;
    }
    // "code result", "" after a success.
    std::string failure() {
        wait();
        return failure_;
    }

private:
    template <typename Fill>
    void finish(Fill fill) {
        std::lock_guard<std::mutex> guard(lock_);
        fill();
        done_ = true;
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> guard(lock_);
        EXPECT_TRUE(changed_.wait_for(guard, std::chrono::seconds(20), [this] { return done_; }))
            << "no answer";
    }

    std::mutex lock_;
    std::condition_variable changed_;
    bool done_ = false;
    std::optional<T> value_;
    std::string failure_;
};

// The same for an operation without a result.
class AwaitedVoid : public INimbCallbackVoid {
public:
    bool isCanceled() override { return false; }
    void onSuccessed() override { inner_.onSuccessed(true); }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        inner_.onFailed(code, result, message);
    }
    std::string failure() { return inner_.failure(); }

private:
    AwaitedAnswer<bool> inner_;
};

template <typename T>
std::shared_ptr<AwaitedAnswer<T>> awaited() {
    return std::make_shared<AwaitedAnswer<T>>();
}

inline std::shared_ptr<AwaitedVoid> awaitedVoid() {
    return std::make_shared<AwaitedVoid>();
}

}  // namespace pellora::test
