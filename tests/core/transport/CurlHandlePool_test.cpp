/*
 * Checks a pool that keeps idle libcurl easy handles in one queue per host, oldest first out.
 * Ownership moves with each successful put and take: a pooled handle belongs to the pool, a taken
 * one to the test, which must clean it up. Most tests work on a pool of their own, while the last
 * one uses the process-wide pool that the global libcurl cleanup has to empty.
 */
#include "core/transport/CurlHandlePool.h"

#include "core/transport/NetworkSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace pellora {
namespace {

// Fresh easy handles; whatever is not handed to a pool is cleaned up at the end.
class CurlHandlePoolTest : public ::testing::Test {
protected:
    CURL* newHandle() {
        CURL* handle = curl_easy_init();
        // EXPECT is used because gtest's ASSERT macros return without a value and so compile only
        // in void functions.
        EXPECT_NE(handle, nullptr);
        return handle;
    }
    void TearDown() override {
        for (CURL* handle : owned_) {
            curl_easy_cleanup(handle);
        }
    }
    // Handles taken back out of a pool belong to the test again.
    void own(CURL* handle) { owned_.push_back(handle); }

    CurlHandlePool pool_;
    std::vector<CURL*> owned_;
};

TEST_F(CurlHandlePoolTest, HandlesOfAHostComeBackInTurn) {
    CURL* first = newHandle();
    CURL* second = newHandle();
    CURL* other = newHandle();
    EXPECT_TRUE(pool_.put("a.example.com", first));
    EXPECT_TRUE(pool_.put("b.example.com", other));
    EXPECT_TRUE(pool_.put("a.example.com", second));

    // The queue holds first, second. Taking gives first, and putting it back places it behind
    // second, so the next two takes give second, then first.
    CURL* taken = pool_.take("a.example.com");
    own(taken);
    EXPECT_EQ(taken, first);
    EXPECT_TRUE(pool_.put("a.example.com", taken));
    // The pool owns the handle again, so it must leave the list or TearDown would clean up a
    // handle the pool still holds.
    owned_.pop_back();

    const std::vector<CURL*> expected = {second, first};
    for (CURL* handle : expected) {
        CURL* next = pool_.take("a.example.com");
        own(next);
        EXPECT_EQ(next, handle);
    }
    EXPECT_EQ(pool_.take("a.example.com"), nullptr);
    EXPECT_EQ(pool_.size("b.example.com"), 1u);
}

TEST_F(CurlHandlePoolTest, RefusesAnEmptyKeyOrNoHandle) {
    CURL* handle = newHandle();
    // Both puts below are refused, so this handle never changes owner and the test has to free it.
    own(handle);
    EXPECT_FALSE(pool_.put("", handle));
    EXPECT_FALSE(pool_.put("a.example.com", nullptr));
    EXPECT_EQ(pool_.take(""), nullptr);
    EXPECT_EQ(pool_.take("unknown.example.com"), nullptr);
    EXPECT_TRUE(pool_.hosts().empty());
}

TEST_F(CurlHandlePoolTest, DiscardEmptiesOnlyThatHost) {
    pool_.put("a.example.com", newHandle());
    pool_.put("a.example.com", newHandle());
    pool_.put("b.example.com", newHandle());
    pool_.discard("a.example.com");
    pool_.discard("unknown.example.com");
    pool_.discard("");
    EXPECT_EQ(pool_.take("a.example.com"), nullptr);
    EXPECT_EQ(pool_.size("b.example.com"), 1u);
    // The host stays known with an empty queue until the pool is cleared.
    EXPECT_EQ(pool_.hosts(), (std::vector<std::string>{"a.example.com", "b.example.com"}));
}

TEST_F(CurlHandlePoolTest, ClearForgetsEveryHost) {
    pool_.put("a.example.com", newHandle());
    pool_.put("b.example.com", newHandle());
    pool_.clear();
    EXPECT_TRUE(pool_.hosts().empty());
    EXPECT_EQ(pool_.take("a.example.com"), nullptr);
}

TEST(NetworkSettingsCleanup, EmptiesTheProcessPoolBeforeLibcurlGoes) {
    NetworkSettings& settings = NetworkSettings::instance();
    ASSERT_TRUE(settings.globalInit());
    // Easy handles must be cleaned up before libcurl's global cleanup, which is why one is left in
    // the pool here.
    CurlHandlePool::instance().put("pooled.example.com", curl_easy_init());
    settings.globalCleanup();
    EXPECT_TRUE(CurlHandlePool::instance().hosts().empty());
    // Libcurl is set up again so that later tests in the same process can use it.
    ASSERT_TRUE(settings.globalInit());
}

}  // namespace
}  // namespace pellora
