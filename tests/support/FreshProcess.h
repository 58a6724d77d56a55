#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace pellora::test {

// Runs check in a new process of this test binary, which runs only the calling test (a death test
// of the style that starts the binary again): nothing that tests before it left behind is there,
// and the kit's module, which starts once per process and never again after its shut-down, is not
// started yet. The check returns "" when it held, else what went wrong, which the test shows.
inline void expectInFreshProcess(const std::function<std::string()>& check) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = check();
            std::fputs(failure.c_str(), stderr);
            std::exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace pellora::test
