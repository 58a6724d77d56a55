#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"

// What the request-shape tables share: the callbacks that turn whatever reaches them into one line of
// text, and the place those lines are collected until the test reads them.
namespace pellora::test {

// What reached a callback, one line each.
class Delivery {
public:
    void add(const std::string& line) {
        std::lock_guard<std::mutex> guard(lock_);
        lines_.push_back(line);
        changed_.notify_all();
    }
    // The first line; "" when none came within 20 s (a task that never answers).
    std::string wait() {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait_for(guard, std::chrono::seconds(20), [this] { return !lines_.empty(); });
        return lines_.empty() ? std::string() : lines_.front();
    }
    size_t count() {
        std::lock_guard<std::mutex> guard(lock_);
        return lines_.size();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

inline std::string describeFailure(int code, const std::string& result, const std::string& message) {
    return "failed " + std::to_string(code) + " " + result + " " + message;
}

// A host callback that describes a success with the given function.
template <typename T>
class Recorder : public INimbCallback<T> {
public:
    using Describe = std::function<std::string(const T&)>;
    Recorder(Delivery& delivery, Describe describe) : delivery_(delivery), describe_(std::move(describe)) {}
    bool isCanceled() override { return false; }
    void onSuccessed(const T& value) override { delivery_.add(describe_(value)); }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        delivery_.add(describeFailure(code, result, message));
    }

private:
    Delivery& delivery_;
    Describe describe_;
};

// The same for an operation without a result: a success reads "done".
class VoidRecorder : public INimbCallbackVoid {
public:
    explicit VoidRecorder(Delivery& delivery) : delivery_(delivery) {}
    bool isCanceled() override { return false; }
    void onSuccessed() override { delivery_.add("done"); }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        delivery_.add(describeFailure(code, result, message));
    }

private:
    Delivery& delivery_;
};

inline std::shared_ptr<VoidRecorder> voidRecorder(Delivery& delivery) {
    return std::make_shared<VoidRecorder>(delivery);
}

}  // namespace pellora::test
