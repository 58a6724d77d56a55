// Candidates of a request's host from the address lists, and the outcome of each attempt fed back
// into them. The lists come from the deployment's built-in addresses only: no network.
#include "core/retry/IPStrategy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/address/AddressLists.h"
#include "core/address/AddressSettings.h"
#include "core/platform/NetworkAlive.h"
#include "core/retry/RsSniffer.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

const std::string kHost = "account.pellora.test";
const std::string kOrigin = "https://account.pellora.test:8443";
const std::set<std::string> kAddresses{"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};

class IPStrategyTest : public ::testing::Test {
protected:
    void SetUp() override {
        setNetworkAliveOverride(kNetworkAliveYes);
        setHttpDnsEnabled(true);
        resetAddressLists();
    }
    void TearDown() override {
        setNetworkAliveOverride(kNetworkAliveSystem);
        setHttpDnsEnabled(true);
        resetAddressLists();
    }

    // Walks the strategy to its candidate at index and leaves the iterator there.
    static std::unique_ptr<RsSniffer> iteratorAt(IPStrategy& strategy, std::size_t index) {
        std::unique_ptr<RsSniffer> iterator = strategy.createIterator();
        Request request("t");
        request.setUrl(kOrigin + "/api/signin");
        for (std::size_t i = 0; i <= index; ++i) {
            iterator->apply(request);
        }
        return iterator;
    }

    test::TestDeployment deployment_{
        {{"hosts/account", kHost}, {"lists/addresses", "127.0.0.2,127.0.0.3,127.0.0.4,127.0.0.5,127.0.0.6"}}};
};

TEST_F(IPStrategyTest, BestCandidateComesTwiceBeforeTheOthers) {
    const auto plain = createDefaultIpStrategy(kOrigin);
    EXPECT_EQ(plain->getHost(), kHost);
    EXPECT_EQ(plain->getKind(), 0x2001);
    const std::vector<std::string>& two = plain->getCandidates();
    ASSERT_EQ(two.size(), 3u) << "1 + 2 attempts";
    EXPECT_EQ(two[0], kHost);
    EXPECT_EQ(two[1], kHost);
    EXPECT_EQ(kAddresses.count(two[2]), 1u) << two[2];

    const auto listed = createIpListStrategy(kOrigin);
    const std::vector<std::string>& six = listed->getCandidates();
    ASSERT_EQ(six.size(), 7u) << "1 + 6 attempts";
    EXPECT_EQ(six[0], kHost);
    EXPECT_EQ(six[1], kHost);
    EXPECT_EQ(std::set<std::string>(six.begin() + 2, six.end()), kAddresses);
    EXPECT_EQ(six[2], two[2]) << "both read the same list";
}

TEST_F(IPStrategyTest, HostWithoutAListIsTriedTwiceByItself) {
    const struct {
        const char* name;
        std::string origin;
        bool listsOn;
        std::string host;
    } cases[] = {
        {"lists switched off", kOrigin, false, kHost},
        {"a host without a list", "https://other.pellora.test", true, "other.pellora.test"},
        {"an address", "https://127.0.0.9:8443", true, "127.0.0.9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setHttpDnsEnabled(c.listsOn);
        for (int count : {2, 6}) {
            const auto strategy = createIpStrategy(c.origin, count);
            EXPECT_EQ(strategy->getCandidates(), (std::vector<std::string>{c.host, c.host}));
        }
    }
}

TEST_F(IPStrategyTest, OutcomesReorderTheHostsList) {
    auto strategy = createDefaultIpStrategy(kOrigin);
    // A retryable failure of the host name sends it to the back.
    strategy->onFailure(*iteratorAt(*strategy, 0),
                        NimbHttpException(NimbHttpException::kConnectFailure, 7, 0, "refused"));
    std::vector<std::string> after = createIpListStrategy(kOrigin)->getCandidates();
    ASSERT_EQ(after.size(), 7u);
    EXPECT_EQ(after.back(), kHost);
    EXPECT_EQ(after[0], after[1]);
    EXPECT_EQ(kAddresses.count(after[0]), 1u);

    // A service error is the service's answer, not the address's fault: nothing moves.
    strategy = createIpListStrategy(kOrigin);
    strategy->onFailure(*iteratorAt(*strategy, 1), NimbResultException("denied", "no", 403));
    EXPECT_EQ(createIpListStrategy(kOrigin)->getCandidates(), after);

    // A working address comes first; the last place still goes to the host name.
    strategy->onSuccess(*iteratorAt(*strategy, 4));
    const std::string worked = after[4];
    EXPECT_EQ(createDefaultIpStrategy(kOrigin)->getCandidates(),
              (std::vector<std::string>{worked, worked, kHost}));
    const std::vector<std::string> listed = createIpListStrategy(kOrigin)->getCandidates();
    EXPECT_EQ(listed,
              (std::vector<std::string>{worked, worked, after[1], after[2], after[3], after[5], kHost}));
}

}  // namespace
}  // namespace pellora
