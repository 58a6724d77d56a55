/*
 * Checks how candidate addresses for a host are chosen and reordered, first on single list objects
 * and then through the process-wide functions. A list shuffles its addresses once when built, so
 * the tests take a snapshot of the order and express expectations as positions in it. Success
 * reports move an entry to the front and failure reports move it to the back, and the next request
 * for candidates reads the changed order. The process-wide tests share lists, switches and a
 * network override, which the fixture resets around each test. The last tests cover a registry
 * value that decides whether the proxies may be handed out.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/address/AddressLists.h"
#include "core/address/HostIpList.h"
#include "core/address/IpList.h"
#include "core/platform/NetworkAlive.h"
#include "core/platform/RegistryStore.h"
#include "core/transport/NimbException.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

using Strings = std::vector<std::string>;

// Five entries have 5! = 120 possible orders, enough for the shuffle test to tell a shuffled list
// from a fixed one.
const Strings kFiveAddresses = {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5"};

Strings entriesOf(const IpList& list) {
    return Strings(list.entries().begin(), list.entries().end());
}

// Drops the order so that shuffled lists can be compared. It also merges duplicates, so a size
// check is needed beside it wherever a repeated entry matters.
std::set<std::string> asSet(const Strings& entries) {
    return std::set<std::string>(entries.begin(), entries.end());
}

TEST(IpList, ExpiresAfterItsTimeToLiveOrWhenEmpty) {
    struct Case {
        Strings addresses;
        int ttl;
        int64_t age;
        bool expired;
    };
    // The limit is exclusive: with a time to live of 10 a list is still good at age 9 and expired
    // at age 10. A time to live of 0 is therefore expired from the start, and an empty list is
    // expired whatever its time to live.
    const Case cases[] = {
        {{"10.0.0.1"}, 10, 0, false}, {{"10.0.0.1"}, 10, 9, false}, {{"10.0.0.1"}, 10, 10, true},
        {{"10.0.0.1"}, 10, 11, true}, {{"10.0.0.1"}, 0, 0, true},   {{}, 86400, 0, true},
    };
    for (const Case& c : cases) {
        const IpList list(c.addresses, c.ttl);
        // The time passed in is counted from the list's own creation time, so the result does not
        // depend on how fast the test runs.
        EXPECT_EQ(list.isExpired(list.created() + c.age), c.expired) << "ttl " << c.ttl << " age " << c.age;
        const HostIpList hostList("h.pellora.test", c.addresses, c.ttl);
        // The host name alone keeps a host list from counting as empty.
        EXPECT_EQ(hostList.isExpired(hostList.list().created() + c.age), c.ttl <= c.age) << "ttl " << c.ttl;
    }
}

TEST(IpList, HoldsTheGivenAddressesShuffled) {
    std::set<Strings> orders;
    for (int i = 0; i < 50; ++i) {
        const IpList list(kFiveAddresses, 60);
        const Strings entries = entriesOf(list);
        ASSERT_EQ(asSet(entries), asSet(kFiveAddresses));
        // The set comparison above would miss an address held twice; the size catches it.
        ASSERT_EQ(entries.size(), kFiveAddresses.size());
        const HostIpList hostList("h.pellora.test", kFiveAddresses, 60);
        const Strings hostEntries = entriesOf(hostList.list());
        // Only the addresses are shuffled. The host name stays first, so a new list tries the host
        // itself before any fixed address.
        ASSERT_EQ(hostEntries.front(), "h.pellora.test");
        ASSERT_EQ(asSet(Strings(hostEntries.begin() + 1, hostEntries.end())), asSet(kFiveAddresses));
        orders.insert(entries);
    }
    // 50 lists in one order would mean no shuffle at all (odds 1 in 120^49).
    EXPECT_GT(orders.size(), 1u);
}

TEST(IpList, TakeGivesTheFirstEntriesAndMovesReorder) {
    IpList list(kFiveAddresses, 60);
    const Strings order = entriesOf(list);
    // The old entry must be gone afterwards: take replaces the caller's vector and does not append
    // to it.
    Strings out = {"stale"};
    list.take(2, out);
    EXPECT_EQ(out, Strings({order[0], order[1]}));
    // Asking for more entries than the list holds gives the whole list, without padding or
    // failure.
    list.take(9, out);
    EXPECT_EQ(out, order);

    // False sends the entry to the back and true, below, brings it to the front; the others keep
    // their relative order. From 0 1 2 3 4 this gives 1 2 3 4 0, and moving entry 3 forward then
    // gives 3 1 2 4 0.
    list.moveAddress(order[0], false);
    list.take(9, out);
    EXPECT_EQ(out, Strings({order[1], order[2], order[3], order[4], order[0]}));
    list.moveAddress(order[3], true);
    // An address the list does not hold is ignored, not added.
    list.moveAddress("10.9.9.9", true);
    list.take(9, out);
    EXPECT_EQ(out, Strings({order[3], order[1], order[2], order[4], order[0]}));
}

// Candidates of a list of the host name and five addresses as reports arrive. Indices refer to the
// list's initial order (0 is the host name).
TEST(HostIpList, CandidatesFollowTheReports) {
    enum Report { kNone, kSuccess, kFailure };
    struct Step {
        // With kNone the step only asks for candidates, which shows that asking does not change
        // the order.
        Report report;
        int entry;  // -1: an address the list does not hold
        int count;
        std::vector<int> expected;
    };
    // The host name takes the last place when the first count entries would leave it out. After
    // its failure the order is 1 2 3 4 5 0, so a count of 3 gives 1 2 0 and a count of 1 gives
    // just 0. Failure of 1 makes it 2 3 4 5 0 1, success of 5 makes it 5 2 3 4 0 1, and success of
    // 0 makes it 0 5 2 3 4 1.
    const Step steps[] = {
        {kNone, 0, 2, {0, 1}},
        {kNone, 0, 1, {0}},
        {kNone, 0, 6, {0, 1, 2, 3, 4, 5}},
        {kNone, 0, 9, {0, 1, 2, 3, 4, 5}},
        // The host name failed: it moves behind the addresses but stays a candidate.
        {kFailure, 0, 2, {1, 0}},
        {kNone, 0, 6, {1, 2, 3, 4, 5, 0}},
        {kNone, 0, 1, {0}},
        {kNone, 0, 3, {1, 2, 0}},
        {kFailure, 1, 3, {2, 3, 0}},
        {kSuccess, 5, 3, {5, 2, 0}},
        {kFailure, -1, 3, {5, 2, 0}},
        {kSuccess, 0, 2, {0, 5}},
        {kNone, 0, 9, {0, 5, 2, 3, 4, 1}},
    };
    const std::string host = "account.pellora.test";
    // One list serves all steps, so each row builds on the reports before it and rows cannot be
    // reordered or removed alone.
    HostIpList list(host, kFiveAddresses, 60);
    // Taken before any report, because the shuffle makes the order unpredictable and later moves
    // change the list itself.
    const Strings initial = entriesOf(list.list());
    int number = 0;
    for (const Step& step : steps) {
        ++number;
        const std::string address = step.entry < 0 ? "10.9.9.9" : initial[static_cast<size_t>(step.entry)];
        if (step.report != kNone) {
            list.moveAddress(address, step.report == kSuccess);
        }
        Strings expected;
        for (int index : step.expected) {
            expected.push_back(initial[static_cast<size_t>(index)]);
        }
        Strings out = {"stale"};
        list.getCandidates(host, step.count, out);
        EXPECT_EQ(out, expected) << "step " << number;
    }
}

TEST(HostIpList, AnotherHostGetsItselfOnly) {
    const HostIpList list("account.pellora.test", kFiveAddresses, 60);
    Strings out = {"stale", "entries"};
    // The list belongs to another host, so its addresses must not leak into the answer, even
    // though six were asked for.
    list.getCandidates("dovi.pellora.test", 6, out);
    EXPECT_EQ(out, Strings({"dovi.pellora.test"}));
}

// The process-wide lists, built from the deployment's built-in lists only: no HTTP-DNS service and
// no address-list host are configured, so nothing here touches the network.
class AddressListsTest : public ::testing::Test {
protected:
    static constexpr const char* kAccount = "account.pellora.test";
    static constexpr const char* kDocument = "dovi.pellora.test";
    static constexpr const char* kProxyService = "proxy.pellora.test";
    static constexpr const char* kSwitchKeyPath = "HKEY_CURRENT_USER\\Software\\Trevassa\\veruzude";

    // entries() reads registryFile_, so that member has to be initialised before deployment_. The
    // declaration order below ensures this, not the order written here.
    AddressListsTest()
        : registryFile_(folder_.filePath("registry.ini").toStdString()), deployment_(entries()) {}

    test::TestDeployment::Entries entries() const {
        return {{"hosts/http_proxy_service", kProxyService},
                {"lists/addresses", "10.0.0.1,10.0.0.2,10.0.0.3,10.0.0.4,10.0.0.5,10.0.0.6"},
                {"lists/proxies",
                 "10.1.0.1:37070,10.1.0.2:37070,10.1.0.3:37070,10.1.0.4:37070,10.1.0.5:37070,10.1.0.6:37070"},
                {"platform/registry_file", registryFile_}};
    }

    // The lists and switches outlive a test, so each one starts from no lists, a fresh cache
    // folder and a network reported as alive. Without the last, failure reports would be ignored
    // on a machine that is offline.
    void SetUp() override {
        resetAddressLists();
        setHttpDnsEnabled(true);
        setHostCacheFolder(folder_.path().toStdString() + "/");
        setNetworkAliveOverride(kNetworkAliveYes);
    }

    // Hands the network question back to the system and drops this test's lists, so tests
    // elsewhere in the process do not inherit them.
    void TearDown() override {
        resetAddressLists();
        setHttpDnsEnabled(true);
        setNetworkAliveOverride(kNetworkAliveSystem);
    }

    // Starts from an old entry, so every comparison made through this helper also proves that the
    // output was replaced.
    static Strings candidates(const std::string& host, int count) {
        Strings out = {"stale"};
        getCandidateAddresses(host, count, out);
        return out;
    }

    // These two lists repeat the texts in entries() and must be changed together with them.
    const Strings builtInAddresses = {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.6"};
    const Strings builtInProxies = {"10.1.0.1:37070", "10.1.0.2:37070", "10.1.0.3:37070",
                                    "10.1.0.4:37070", "10.1.0.5:37070", "10.1.0.6:37070"};

    QTemporaryDir folder_;
    std::string registryFile_;
    test::TestDeployment deployment_;
};

// The proxy service host is included: switched off, it yields its own name instead of the proxies.
TEST_F(AddressListsTest, SwitchedOffEveryHostIsItsOnlyCandidate) {
    setHttpDnsEnabled(false);
    for (const std::string host : {kAccount, kDocument, kProxyService, "other.pellora.test"}) {
        EXPECT_EQ(candidates(host, 6), Strings({host})) << host;
    }
}

TEST_F(AddressListsTest, AnyOtherHostIsItsOnlyCandidate) {
    // Hosts are matched as a whole. The last name merely begins with the account host's name, so a
    // prefix comparison would wrongly give it the list.
    for (const std::string host : {"other.pellora.test", "127.0.0.1", "", "account.pellora.test.evil"}) {
        EXPECT_EQ(candidates(host, 6), Strings({host})) << host;
    }
}

TEST_F(AddressListsTest, BuiltInListIsTheLastSource) {
    for (const std::string host : {kAccount, kDocument}) {
        const Strings all = candidates(host, 100);
        // Seven is the host name plus the six built-in addresses.
        ASSERT_EQ(all.size(), 7u) << host;
        EXPECT_EQ(all.front(), host);
        EXPECT_EQ(asSet(Strings(all.begin() + 1, all.end())), asSet(builtInAddresses));
        // A second request sees the same order, so the list is kept between calls and not shuffled
        // anew.
        EXPECT_EQ(candidates(host, 2), Strings({host, all[1]}));
    }
}

TEST_F(AddressListsTest, MalformedBuiltInEntriesAreNeverCandidates) {
    test::TestDeployment::Entries malformed = entries();
    // Only the first and last entries survive. The others fail for a host name, trailing text, an
    // octet above 255, a leading zero or an empty item, and each is dropped without spoiling its
    // neighbours.
    malformed["lists/addresses"] = "10.0.0.1, evil.pellora.test,10.0.0.2/x,300.1.1.1,10.0.0.03,,10.0.0.3";
    // Has to be in place before the first request for candidates, since that request builds the
    // lists.
    test::TestDeployment deployment(malformed);
    const Strings all = candidates(kAccount, 100);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), kAccount);
    EXPECT_EQ(asSet(Strings(all.begin() + 1, all.end())), asSet({"10.0.0.1", "10.0.0.3"}));
}

TEST_F(AddressListsTest, RetryableFailuresAndSuccessesReorderTheList) {
    const Strings all = candidates(kAccount, 100);
    ASSERT_EQ(all.size(), 7u);
    const NimbHttpException connectFailure(NimbHttpException::kConnectFailure, 7, 0, "refused");
    const NimbResultException serviceError("InvalidSession", "session expired", 403);

    // A service error says nothing about the address.
    reportAddressFailure(kAccount, kAccount, serviceError);
    EXPECT_EQ(candidates(kAccount, 2), Strings({kAccount, all[1]}));

    reportAddressFailure(kAccount, kAccount, connectFailure);
    EXPECT_EQ(candidates(kAccount, 2), Strings({all[1], kAccount}));
    // Six places for seven entries: the failed host name takes the last one and pushes out all[6].
    EXPECT_EQ(candidates(kAccount, 6), Strings({all[1], all[2], all[3], all[4], all[5], kAccount}));

    reportAddressSuccess(kAccount, all[6]);
    EXPECT_EQ(candidates(kAccount, 3), Strings({all[6], all[1], kAccount}));

    // Offline, a transport failure is not the address's fault either.
    setNetworkAliveOverride(kNetworkAliveNo);
    reportAddressFailure(kAccount, all[6], connectFailure);
    EXPECT_EQ(candidates(kAccount, 3), Strings({all[6], all[1], kAccount}));

    // Reports for the account host leave the document host's list alone.
    const Strings documentBefore = candidates(kDocument, 100);
    // Online again, the same failure now counts for the account host. The document host's own
    // report names an address its list does not hold, so that list must stay as it was.
    setNetworkAliveOverride(kNetworkAliveYes);
    reportAddressFailure(kAccount, all[6], connectFailure);
    reportAddressFailure(kDocument, "10.9.9.9", connectFailure);
    EXPECT_EQ(candidates(kDocument, 100), documentBefore);
}

TEST_F(AddressListsTest, ReportsBeforeAnyListExistChangeNothing) {
    const NimbHttpException connectFailure(NimbHttpException::kConnectFailure, 7, 0, "refused");
    // No candidates have been requested yet, so there is no list to reorder. If the report were
    // remembered, the host name would no longer come first below.
    reportAddressFailure(kAccount, kAccount, connectFailure);
    reportAddressSuccess(kProxyService, "10.1.0.1:37070");
    reportAddressFailure("other.pellora.test", "10.0.0.1", connectFailure);
    EXPECT_EQ(candidates(kAccount, 2).front(), kAccount);
}

TEST_F(AddressListsTest, ProxyServiceHostGetsTheFirstProxies) {
    const Strings all = candidates(kProxyService, 100);
    EXPECT_EQ(asSet(all), asSet(builtInProxies));
    // Six, not seven: unlike the service hosts' lists, this one does not contain the host name.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(candidates(kProxyService, 2), Strings({all[0], all[1]}));

    const NimbHttpException timeout(NimbHttpException::kSocketTimeout, 28, 0, "timed out");
    reportAddressFailure(kProxyService, all[0], timeout);
    // A timeout counts against an address just as a refused connection does. No place is reserved
    // here, so the failed proxy simply goes last.
    EXPECT_EQ(candidates(kProxyService, 6), Strings({all[1], all[2], all[3], all[4], all[5], all[0]}));
}

TEST_F(AddressListsTest, NonHttpProxySwitchDecidesTheProxyFallback) {
    // Only a number counts as the switch: an unquoted decimal in the ini is a number, a quoted
    // value or any other text is a text.
    struct Case {
        const char* name;
        const char* written;  // the value as the ini holds it; nullptr: the value is absent
        bool allowed;
    };
    // The fallback stops only for a nonzero number that fits a DWORD. Minus one counts as such a
    // number, while 4294967296 is one past the largest DWORD and is treated like text, which
    // leaves the fallback allowed.
    const Case cases[] = {
        {"absent", nullptr, true},
        {"zero", "0", true},
        {"one", "1", false},
        {"one with spaces", " 1 ", false},
        {"minus one", "-1", false},
        {"largest DWORD", "4294967295", false},
        {"more than a DWORD", "4294967296", true},
        {"text", "on", true},
        {"text one", "\"1\"", true},
        {"text zero", "\"0\"", true},
        {"hexadecimal text", "0x1", true},
    };
    // The store notices a changed file by its size and time, as QSettings does; rows of one size
    // written within the same millisecond would read as the row before, so each row gets its own time.
    std::ofstream(registryFile_, std::ios::app).close();
    // Reading the time needs an existing file, which the append above creates.
    auto stamp = std::filesystem::last_write_time(registryFile_);
    for (const Case& c : cases) {
        // Drops the proxies loaded by an earlier row, so each row is answered under its own switch
        // value.
        resetAddressLists();
        std::ofstream file(registryFile_, std::ios::trunc);
        file << "[Software/Trevassa/veruzude]\n";
        if (c.written) {
            file << "NonHttpProxy=" << c.written << "\n";
        }
        // Closed before the time is set, because a later flush would overwrite the stamp.
        file.close();
        stamp += std::chrono::seconds(2);
        std::filesystem::last_write_time(registryFile_, stamp);
        EXPECT_EQ(isProxyFallbackAllowed(), c.allowed) << c.name;
        Strings out = {"caller's entry"};
        getCandidateAddresses(kProxyService, 6, out);
        if (c.allowed) {
            EXPECT_EQ(asSet(out), asSet(builtInProxies)) << c.name;
        } else {
            // When the fallback is refused the caller's vector is left untouched, unlike the other
            // requests, which replace its contents.
            EXPECT_EQ(out, Strings({"caller's entry"})) << c.name;
        }
        // The service hosts are not affected by the switch.
        EXPECT_EQ(candidates(kAccount, 100).size(), 7u) << c.name;
    }
}

TEST_F(AddressListsTest, NonHttpProxyWrittenAsTextAllowsTheFallbackAndAsANumberStopsIt) {
    RegistryStore store(registryFile_);
    ASSERT_TRUE(store.writeString(kSwitchKeyPath, "NonHttpProxy", "1"));
    EXPECT_TRUE(isProxyFallbackAllowed());
    ASSERT_TRUE(store.writeInt(kSwitchKeyPath, "NonHttpProxy", 1));
    EXPECT_FALSE(isProxyFallbackAllowed());
    // A later write of another value rewrites the whole file and keeps the text a text.
    ASSERT_TRUE(store.writeString(kSwitchKeyPath, "NonHttpProxy", "1"));
    // Adding and removing an unrelated value leaves the switch as it was but rewrites the file
    // twice. If the quotes were lost on the way, the text would come back as the number 1 and stop
    // the fallback.
    ASSERT_TRUE(store.writeInt(kSwitchKeyPath, "Other", 2));
    ASSERT_TRUE(store.removeValue(kSwitchKeyPath, "Other"));
    EXPECT_TRUE(isProxyFallbackAllowed());
}

TEST_F(AddressListsTest, NonHttpProxyIsFoundWhateverTheCaseOfItsName) {
    // Writes through QSettings directly, with the name in lower case. The sync puts the value in
    // the file before the check reads it.
    QSettings store(QString::fromStdString(registryFile_), QSettings::IniFormat);
    store.setValue("Software/Trevassa/veruzude/nonhttpproxy", 1);
    store.sync();
    EXPECT_FALSE(isProxyFallbackAllowed());
}

}  // namespace
}  // namespace pellora
