#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>

#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/INimbProcessCallback.h"

// What a host program waits for when it calls the kit: the one answer of a call, as a line of text.
namespace pellora::test {

// "failed CODE RESULT: MESSAGE", the text of a failure.
std::string failureText(int code, const std::string& result, const std::string& message);

// One answer of the kit to a call: the text it was finished with, "answered twice" when the kit
// answered again, "no answer" when none came within the limit.
class KitAnswer {
public:
    // Without a limit, wait() waits as long as the call runs (a benchmark's large transfers).
    static constexpr std::chrono::milliseconds kNoLimit = std::chrono::milliseconds::max();

    explicit KitAnswer(std::chrono::milliseconds limit = kNoLimit) : limit_(limit) {}

    void finish(const std::string& text);
    std::string wait();

private:
    const std::chrono::milliseconds limit_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool done_ = false;
    std::string text_;
};

// A host callback that keeps the value of a success and finishes its answer with successText.
template <typename T>
class ValueAnswer : public INimbCallback<T> {
public:
    explicit ValueAnswer(std::chrono::milliseconds limit = KitAnswer::kNoLimit,
                         std::string successText = "done")
        : answer(limit), successText_(std::move(successText)) {}

    bool isCanceled() override { return false; }
    void onSuccessed(const T& delivered) override {
        value = delivered;
        answer.finish(successText_);
    }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        answer.finish(failureText(code, result, message));
    }

    T value;
    KitAnswer answer;

private:
    std::string successText_;
};

// A transfer's callback for a host that waits for the outcome and leaves the progress alone.
template <typename T>
class TransferAnswer : public ValueAnswer<T>, public INimbProcessCallback {
public:
    using ValueAnswer<T>::ValueAnswer;
    void onProgress(double, double) override {}
};

// The same for a transfer without a result (a download).
class DownloadAnswer : public INimbCallbackVoid, public INimbProcessCallback {
public:
    explicit DownloadAnswer(std::chrono::milliseconds limit = KitAnswer::kNoLimit) : answer(limit) {}

    bool isCanceled() override { return false; }
    void onSuccessed() override { answer.finish("done"); }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        answer.finish(failureText(code, result, message));
    }
    void onProgress(double, double) override {}

    KitAnswer answer;
};

}  // namespace pellora::test
