// How a candidate is applied to a request: pinned connection or resolver hook, and never a URL
// that stops naming the service.
#include "core/retry/IpItr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/retry/IPStrategy.h"
#include "core/retry/ResolverOverrides.h"
#include "core/transport/NetworkSettings.h"
#include "core/transport/Request.h"

namespace pellora {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

class MockResolver : public IResolverOverrides {
public:
    MOCK_METHOD(bool, isActive, (), (override));
    MOCK_METHOD(void, add, (const std::string& host, const std::string& address), (override));
    MOCK_METHOD(void, remove, (const std::string& host), (override));
};

TEST(LooksLikeIp, DigitsAtBothEndsOfALongEnoughText) {
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"127.0.0.2", true},
        {"1.2.3.4", true},  // 7 characters
        {"1.2.34", false},  // 6 characters
        {"10.0.0", false},  //
        {"account.pellora.test", false},
        {"1host.example", false},  // ends with a letter
        {"host.example1", false},  // starts with a letter
        {"9abc.def8", true},       // only the ends are looked at
        {"", false},
        {"::1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(looksLikeIp(c.text), c.expected) << c.text;
    }
}

class IpItrTest : public ::testing::Test {
protected:
    void TearDown() override { NetworkSettings::instance().setProxy("", 0, "", "", kProxyNone); }

    static std::unique_ptr<Request> request(const std::string& url) {
        auto made = std::make_unique<Request>("t");
        made->setUrl(url);
        // Values of an earlier attempt that apply must overwrite.
        made->setConnectAddress("192.0.2.1");
        made->setSkipHostCheck(true);
        made->setDnsCacheOff(true);
        return made;
    }
};

// One candidate applied under each condition. Pinned: the connection goes to the candidate while
// the URL keeps its host; hooked: the hook answers the URL's host with the candidate.
TEST_F(IpItrTest, CandidateIsPinnedOrHandedToTheHook) {
    enum Proxy { kNoProxy, kOwnProxy, kConfiguredProxy };
    struct Case {
        const char* name;
        Proxy proxy;
        bool hookActive;
        std::string url;
        std::string candidate;
        bool hooked;
        std::string connectAddress;  // when not hooked
        bool skipHostCheck;          // the recorded value; TLS checks the name regardless
    };
    const std::string named = "https://account.pellora.test:8443/api/signin";
    const std::string byAddress = "https://127.0.0.9:8443/api/signin";
    const Case cases[] = {
        {"hook active, address for a name", kNoProxy, true, named, "127.0.0.2", true, "", false},
        {"hook inactive", kNoProxy, false, named, "127.0.0.2", false, "127.0.0.2", true},
        {"own proxy", kOwnProxy, true, named, "127.0.0.2", false, "127.0.0.2", true},
        {"configured proxy", kConfiguredProxy, true, named, "127.0.0.2", false, "127.0.0.2", true},
        {"candidate is the host name", kNoProxy, true, named, "account.pellora.test", false, "", false},
        {"candidate is the host name, hook inactive", kNoProxy, false, named, "account.pellora.test", false,
         "", false},
        {"URL names an address", kNoProxy, true, byAddress, "127.0.0.9", false, "127.0.0.9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkSettings::instance().setProxy(c.proxy == kConfiguredProxy ? "127.0.0.1" : "", 3128, "", "",
                                             c.proxy == kConfiguredProxy ? kProxyHttp : kProxyNone);
        NiceMock<MockResolver> resolver;
        ON_CALL(resolver, isActive()).WillByDefault(Return(c.hookActive));
        const std::string host = c.url == named ? "account.pellora.test" : "127.0.0.9";
        if (c.hooked) {
            EXPECT_CALL(resolver, add(host, c.candidate));
            EXPECT_CALL(resolver, remove(_)).Times(0);
        } else {
            EXPECT_CALL(resolver, add(_, _)).Times(0);
            EXPECT_CALL(resolver, remove(host));
        }
        const std::vector<std::string> candidates{c.candidate};
        IpItr iterator(IPStrategy::kKind, candidates, resolver);
        auto r = request(c.url);
        if (c.proxy == kOwnProxy) {
            r->setProxy("127.0.0.1:3128");
        }

        iterator.apply(*r);

        EXPECT_EQ(iterator.current(), c.candidate);
        EXPECT_EQ(r->getUrl(), c.url) << "the URL always keeps the service's host";
        const CurlTransfer& transfer = r->getTransfer();
        EXPECT_EQ(transfer.getConnectAddress(), c.hooked ? "" : c.connectAddress);
        EXPECT_EQ(transfer.getDnsCacheOff(), c.hooked);
        EXPECT_EQ(transfer.getSkipHostCheck(), c.skipHostCheck);
        ::testing::Mock::VerifyAndClearExpectations(&resolver);
    }
}

TEST_F(IpItrTest, WalksTheCandidatesOnceInOrder) {
    NiceMock<MockResolver> resolver;
    ON_CALL(resolver, isActive()).WillByDefault(Return(false));
    const std::vector<std::string> candidates{"account.pellora.test", "account.pellora.test", "127.0.0.3",
                                              "127.0.0.2"};
    IpItr iterator(IPStrategy::kKind, candidates, resolver);
    EXPECT_EQ(iterator.getKind(), IPStrategy::kKind);
    EXPECT_EQ(iterator.current(), "");
    auto r = request("https://account.pellora.test/api/signin");
    std::vector<std::string> pinned;
    while (iterator.hasNext()) {
        iterator.apply(*r);
        pinned.push_back(r->getTransfer().getConnectAddress());
    }
    // The host name itself connects as usual, and a pin from an earlier attempt does not stay.
    EXPECT_EQ(pinned, (std::vector<std::string>{"", "", "127.0.0.3", "127.0.0.2"}));
    iterator.apply(*r);
    EXPECT_EQ(iterator.current(), "127.0.0.2") << "past the end nothing changes";
    EXPECT_EQ(r->getTransfer().getConnectAddress(), "127.0.0.2");
}

TEST_F(IpItrTest, LeavingTheHookPathDropsTheOverrideAndThePin) {
    // The hook goes away between two attempts (for example the module was released): the second
    // attempt must not keep the first one's override, nor an old pin.
    NiceMock<MockResolver> resolver;
    EXPECT_CALL(resolver, isActive()).WillOnce(Return(true)).WillOnce(Return(false));
    EXPECT_CALL(resolver, add("account.pellora.test", "127.0.0.2"));
    EXPECT_CALL(resolver, remove("account.pellora.test"));
    const std::vector<std::string> candidates{"127.0.0.2", "127.0.0.3"};
    IpItr iterator(IPStrategy::kKind, candidates, resolver);
    auto r = request("https://account.pellora.test/x");
    iterator.apply(*r);
    EXPECT_EQ(r->getTransfer().getConnectAddress(), "");
    EXPECT_TRUE(r->getTransfer().getDnsCacheOff());
    iterator.apply(*r);
    EXPECT_EQ(r->getTransfer().getConnectAddress(), "127.0.0.3");
    EXPECT_FALSE(r->getTransfer().getDnsCacheOff());
}

}  // namespace
}  // namespace pellora
