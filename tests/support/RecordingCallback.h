#pragma once

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"

namespace pellora::test {

// What onFailed was given: code, result, message.
using Failure = std::tuple<int, std::string, std::string>;

// A host callback that records what reaches it; it can cancel, or throw from onSuccessed.
template <typename T>
class RecordingCallback : public INimbCallback<T> {
public:
    bool isCanceled() override { return canceled; }
    void onSuccessed(const T& value) override {
        values.push_back(value);
        if (throwOnSuccess) {
            throw std::runtime_error("host failed");
        }
    }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        failures.emplace_back(code, result, message);
    }

    bool canceled = false;
    bool throwOnSuccess = false;
    std::vector<T> values;
    std::vector<Failure> failures;
};

// The same for an operation without a result value.
class RecordingVoidCallback : public INimbCallbackVoid {
public:
    bool isCanceled() override;
    void onSuccessed() override;
    void onFailed(int code, const std::string& result, const std::string& message) override;

    bool canceled = false;
    bool throwOnSuccess = false;
    int successes = 0;
    std::vector<Failure> failures;
};

}  // namespace pellora::test
