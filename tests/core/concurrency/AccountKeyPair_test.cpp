// The application key pair is one value: an account request signed while the host replaces the
// pair carries the whole old or the whole new pair, never one half of each.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "api/AccountBaseApi.h"
#include "core/config/NimbConfig.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

TEST(AccountKeyPairTest, BuildersSeeWholePairsWhileTheHostReplacesThem) {
    test::TestDeployment deployment;
    NimbConfig& config = NimbConfig::instance();
    config.setAccessKey("access-id-a", "secret-a");
    std::atomic<bool> reading{true};
    std::atomic<long> replaced{0};
    std::thread setter([&] {
        for (bool a = false; reading.load(); a = !a) {
            config.setAccessKey(a ? "access-id-a" : "access-id-bb", a ? "secret-a" : "secret-bb");
            ++replaced;
        }
    });
    // Reads start once the setter runs, so that the two overlap.
    while (replaced.load() == 0) {
        std::this_thread::yield();
    }

    AccountBaseApi api;
    int torn = 0;
    int seenA = 0;
    int seenB = 0;
    for (int i = 0; i < 20000; ++i) {
        const SignKeyPair pair = api.createBuilder(SignReqBuilder::kGet)->getKeyPair();
        if (pair.getAccessId() == "access-id-a" && pair.getSecretKey() == "secret-a") {
            ++seenA;
        } else if (pair.getAccessId() == "access-id-bb" && pair.getSecretKey() == "secret-bb") {
            ++seenB;
        } else {
            ++torn;
        }
    }
    reading = false;
    setter.join();
    config.setAccessKey(test::TestDeployment::defaults()["account/access_id"],
                        test::TestDeployment::defaults()["account/secret_key"]);

    EXPECT_EQ(torn, 0) << seenA << " whole old pairs, " << seenB << " whole new pairs";
    EXPECT_GT(replaced.load(), 1);
}

}  // namespace
}  // namespace pellora
