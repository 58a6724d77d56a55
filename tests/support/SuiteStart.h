#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>

namespace pellora::test {

// What a suite starts once for all its tests: peers, stand-ins, the loaded kit. GoogleTest skips
// every test of a suite whose SetUpTestSuite failed, and CTest counts them as skipped, so a suite
// whose peer could not start would pass with none of its tests run. SetUpTestSuite starts through
// a SuiteStart instead, which keeps what went wrong, and each test fails on it in SetUp, with the
// message of what did not start. The start throws; it makes no assertion of its own (GoogleTest
// would skip the suite on that as well).
class SuiteStart {
public:
    // Runs start; what it throws is kept as the failure.
    void run(const std::function<void()>& start) {
        failure_.clear();
        try {
            start();
        } catch (const std::exception& e) {
            failure_ = e.what();
        } catch (...) {
            failure_ = "an exception of unknown type";
        }
    }

    // For ASSERT_TRUE in SetUp: success, or the failure of the start.
    ::testing::AssertionResult started() const {
        if (failure_.empty()) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the suite did not start: " << failure_;
    }

private:
    std::string failure_;
};

}  // namespace pellora::test
