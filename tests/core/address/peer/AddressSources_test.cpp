#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/address/AddressLists.h"
#include "core/address/AddressSources.h"
#include "core/address/HttpDns.h"
#include "core/json/JsonQtDocument.h"
#include "core/platform/NetworkAlive.h"
#include "core/transport/NimbException.h"
#include "support/HttpDnsStandIn.h"
#include "support/PlainHttpStandIn.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

using Strings = std::vector<std::string>;
using test::HttpDnsStandIn;
using test::StandInAnswer;
using test::StandInService;

// Names under .test are reserved and belong to no real host. The last one is entered in the
// deployment as the proxy service, which makes its lookups yield entries with a port.
constexpr const char* kAccount = "account.pellora.test";
constexpr const char* kDocument = "dovi.pellora.test";
constexpr const char* kProxyService = "proxy.pellora.test";

// Drops order and duplicates, for checks of which addresses are offered. Where order matters the
// tests compare the vectors themselves.
std::set<std::string> asSet(const Strings& entries) {
    return std::set<std::string>(entries.begin(), entries.end());
}

int64_t now() {
    return static_cast<int64_t>(std::time(nullptr));
}

// HTTP-DNS and the address list as stand-ins on loopback, the built-in lists in the deployment.
class AddressSourcesTest : public ::testing::Test {
protected:
    AddressSourcesTest() {
        // The handler reads the body member when a request arrives, not when the route is set up,
        // so a test can change what is served by assigning to the member.
        addressList_.route(
            "GET", "/account/iplist.json",
            [this](const test::RecordedRequest&) { return StandInAnswer::json(addressListBody_); },
            StandInService::Auth::Unsigned);
        test::TestDeployment::Entries entries = dns_.deploymentEntries();
        entries["hosts/http_proxy_service"] = kProxyService;
        entries["lists/address_list_host"] = "127.0.0.1:" + std::to_string(addressList_.port());
        entries["tls/ca_bundle"] = test::TestCa::instance().caFile();
        // The ranges tell the sources apart: 10.0 and 10.6 come from HTTP-DNS, 10.2 and 10.5 from
        // the downloaded list, 10.3 and 10.4 from these built-in lists, and 10.9 from cache files
        // written by hand.
        entries["lists/addresses"] = "10.3.0.1,10.3.0.2";
        entries["lists/proxies"] = "10.4.0.1:37070,10.4.0.2:37070";
        entries["platform/registry_file"] = folder_.filePath("registry.ini").toStdString();
        deployment_ = std::make_unique<test::TestDeployment>(entries);
    }

    // The folder is new for each test, so the cache must be pointed at it every time. Forcing the
    // network state keeps the results independent of the machine's own connection.
    void SetUp() override {
        resetAddressLists();
        setHttpDnsEnabled(true);
        setHostCacheFolder(folder());
        setNetworkAliveOverride(kNetworkAliveYes);
    }

    void TearDown() override {
        resetAddressLists();
        setNetworkAliveOverride(kNetworkAliveSystem);
    }

    std::string folder() const { return folder_.path().toStdString() + "/"; }

    // A missing file reads as an empty string; where absence itself matters, the tests ask
    // cacheFileExists.
    std::string readCacheFile(const std::string& host) const {
        std::ifstream file(folder() + host, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    void writeCacheFile(const std::string& host, const std::string& bytes) const {
        std::ofstream(folder() + host, std::ios::binary) << bytes;
    }

    bool cacheFileExists(const std::string& host) const {
        return QFileInfo::exists(QString::fromStdString(folder() + host));
    }

    // Every candidate but the host name itself, as a set.
    static std::set<std::string> addressesOf(const std::string& host) {
        Strings out;
        // The limit of 100 is above the length of every list used here, so nothing is cut off. The
        // first call for a host also performs the lookup and may write its cache file, which is
        // what the request counts in the tests measure.
        getCandidateAddresses(host, 100, out);
        out.erase(std::remove(out.begin(), out.end(), host), out.end());
        return asSet(out);
    }

    // Members are destroyed in reverse order: the deployment goes first, then the servers, and the
    // temporary folder last. The list body is declared ahead of the server whose handler reads it,
    // so it outlives that server.
    QTemporaryDir folder_;
    HttpDnsStandIn dns_;
    std::string addressListBody_ =
        "{\"ips\":[\"10.2.0.1\",\"10.2.0.2\"],\"proxy\":[\"10.5.0.1:8080\",\"10.5.0.2:8080\"]}";
    StandInService addressList_;
    std::unique_ptr<test::TestDeployment> deployment_;
};

TEST_F(AddressSourcesTest, QueryIsSignedAndItsAnswerCached) {
    dns_.answer(kAccount, "10.0.0.1;10.0.0.2;10.0.0.3", 600);
    Strings addresses;
    int ttl = 0;
    const int64_t before = now();
    // Calls the query directly, below the kept lists, so the raw ttl and the order of the answer
    // can be seen. The filter argument decides which texts count as addresses.
    ASSERT_TRUE(
        queryHttpDns(HttpDnsSettings::fromDeployment(), kAccount, isIpv4Address, addresses, ttl, folder()));
    const int64_t after = now();
    EXPECT_EQ(addresses, Strings({"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    EXPECT_EQ(ttl, 600);

    // The stand-in checked Content-MD5 and the signature on its own.
    ASSERT_EQ(dns_.requestCount(), 1u);
    EXPECT_EQ(dns_.acceptedCount(), 1u);
    const test::RecordedRequest request = dns_.server().requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/httpdns/v1");
    EXPECT_EQ(request.body, std::string("domain=") + kAccount);
    // The HTTP client may add headers of its own, so the four that belong to the request are
    // picked out. The comparison covers their order and would also notice one sent twice.
    Strings ours;
    for (const std::string& name : request.headerNames()) {
        if (name == "Content-Type" || name == "Date" || name == "Authorization" || name == "Content-MD5") {
            ours.push_back(name);
        }
    }
    EXPECT_EQ(ours, Strings({"Content-Type", "Date", "Authorization", "Content-MD5"}));
    EXPECT_EQ(request.headerValues("Content-Type"), Strings({"application/x-www-form-urlencoded"}));

    // The cache file holds the answer's addresses and the absolute expiry.
    const std::string cached = readCacheFile(kAccount);
    bool matched = false;
    for (int64_t at = before; at <= after; ++at) {
        matched =
            matched || cached ==
                           "[{\"domain\":\"account.pellora.test\",\"ip\":\"10.0.0.1;10.0.0.2;10.0.0.3\","
                           "\"ttl\":\"" +
                               std::to_string(at + 600) + "\"}]";
    }
    EXPECT_TRUE(matched) << cached;
}

TEST_F(AddressSourcesTest, HttpDnsIsTheFirstSource) {
    dns_.answer(kAccount, "10.0.0.1;10.0.0.2;10.0.0.3", 600);
    dns_.answer(kDocument, "10.0.1.1", 600);
    Strings out;
    // A limit of 2 leaves room for the host and one address. The host name leads as long as no
    // failure has been reported for it.
    getCandidateAddresses(kAccount, 2, out);
    EXPECT_EQ(out.front(), kAccount);
    EXPECT_EQ(addressesOf(kAccount), asSet({"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    EXPECT_EQ(addressesOf(kDocument), asSet({"10.0.1.1"}));
    // One query per host; the lists are kept.
    EXPECT_EQ(dns_.acceptedCount(), 2u);
    EXPECT_EQ(addressList_.requestCount(), 0u);
}

TEST_F(AddressSourcesTest, ValidCacheFileIsUsedWithoutAQuery) {
    // The file and the service are given different addresses, so a result from the wrong source
    // cannot pass.
    writeCacheFile(kAccount,
                   "[{\"ip\":\"10.9.0.1;10.9.0.2\", \"domain\": \"account.pellora.test\", \"ttl\": \"" +
                       std::to_string(now() + 300) + "\"}]");
    dns_.answer(kAccount, "10.0.0.1", 600);
    EXPECT_EQ(addressesOf(kAccount), asSet({"10.9.0.1", "10.9.0.2"}));
    EXPECT_EQ(dns_.requestCount(), 0u);
}

TEST_F(AddressSourcesTest, ExpiredCacheFileIsIgnoredAndRewritten) {
    // Age 0 is the boundary: a file that expires in the current second is already too old.
    for (const int64_t age : {0, 1, 86400}) {
        resetAddressLists();
        writeCacheFile(kAccount, "[{\"ip\":\"10.9.0.1\", \"domain\": \"account.pellora.test\", \"ttl\": \"" +
                                     std::to_string(now() - age) + "\"}]");
        dns_.answer(kAccount, "10.0.0.1;10.0.0.2", 600);
        const std::size_t queries = dns_.acceptedCount();
        EXPECT_EQ(addressesOf(kAccount), asSet({"10.0.0.1", "10.0.0.2"})) << age;
        EXPECT_EQ(dns_.acceptedCount(), queries + 1) << age;
        EXPECT_NE(readCacheFile(kAccount).find("\"ip\":\"10.0.0.1;10.0.0.2\","), std::string::npos) << age;
    }
}

// An answer is cached only as far as the kit takes it: addresses that pass the filter, written by a
// JSON writer (an address text cannot close its object and forge members of its own), and a ttl of
// at least a minute (a ttl of 0 would make every request ask again).
TEST_F(AddressSourcesTest, TheCacheHoldsOnlyAcceptedAddressesAndASaneTtl) {
    const std::string forged = R"(10.0.0.9;10.0.0.8\", \"ttl\": \"4102444800\"}, {\"ip\": \"x)";
    struct Case {
        const char* name;
        std::string ips;
        int ttl;
        std::string cachedIps;
        int cachedTtl;
    };
    const Case cases[] = {
        {"plain", "10.0.0.1;10.0.0.2", 600, "10.0.0.1;10.0.0.2", 600},
        {"entries that are no address", "10.0.0.1;host.pellora.test;10.0.0.256;;10.0.0.2", 600,
         "10.0.0.1;10.0.0.2", 600},
        {"quotes in an entry", forged, 600, "10.0.0.9", 600},
        {"ttl 0", "10.0.0.1", 0, "10.0.0.1", 60},
        {"negative ttl", "10.0.0.1", -5, "10.0.0.1", 60},
        {"ttl just above the floor", "10.0.0.1", 61, "10.0.0.1", 61},
    };
    for (const Case& c : cases) {
        // Both the list in memory and the file on disk must go. Either one would answer the next
        // lookup with the previous case's addresses, without a query.
        resetAddressLists();
        QFile::remove(QString::fromStdString(folder() + kAccount));
        dns_.answer(kAccount, c.ips, c.ttl);
        const int64_t before = now();
        EXPECT_FALSE(addressesOf(kAccount).empty()) << c.name;
        const int64_t after = now();

        JsonQtDocument cached;
        ASSERT_TRUE(cached.parse(readCacheFile(kAccount))) << c.name;
        // A forged entry would appear as a second element of the root array.
        ASSERT_EQ(cached.root().size(), 1u) << c.name;
        const JsonQtValue entry = *cached.root().begin();
        EXPECT_EQ(entry["ip"].getString(), c.cachedIps) << c.name;
        EXPECT_EQ(entry["domain"].getString(), kAccount) << c.name;
        // The expiry is stored as text. It was computed somewhere between the two clock readings,
        // so each reading plus the expected ttl gives one bound.
        const int64_t expiry = std::stoll(entry["ttl"].getString());
        EXPECT_GE(expiry, before + c.cachedTtl) << c.name;
        EXPECT_LE(expiry, after + c.cachedTtl) << c.name;
    }
}

TEST_F(AddressSourcesTest, FailedHttpDnsAnswersFallThroughToTheAddressList) {
    const test::HttpDnsAnswerKey& key = dns_.answerKey();
    const test::HttpDnsAnswerKey::Enciphered noAddress = key.encipher("[{\"ip\":\"\",\"ttl\":\"600\"}]");
    const test::HttpDnsAnswerKey::Enciphered noObject = key.encipher("[\"10.0.0.1\"]");
    const test::HttpDnsAnswerKey::Enciphered notJson = key.encipher("10.0.0.1");
    // The answer would be valid but for its extra member of 4100 characters, so its size alone
    // must cause the refusal.
    const test::HttpDnsAnswerKey::Enciphered oversize =
        key.encipher("[{\"ip\":\"10.0.0.1\",\"ttl\":\"600\",\"pad\":\"" + std::string(4100, 'p') + "\"}]");
    const test::HttpDnsAnswerKey::Enciphered good = key.encipher("[{\"ip\":\"10.0.0.1\",\"ttl\":\"600\"}]");
    const test::HttpDnsAnswerKey otherKey;
    // The same text as the good answer, enciphered for a key the deployment does not hold.
    const test::HttpDnsAnswerKey::Enciphered otherKeys =
        otherKey.encipher("[{\"ip\":\"10.0.0.1\",\"ttl\":\"600\"}]");
    // Wraps an enciphered pair in the service's answer format, so these cases get past the outer
    // JSON and fail at a later stage.
    auto data = [](const test::HttpDnsAnswerKey::Enciphered& e) {
        return StandInAnswer::json("{\"data\":{\"list\":\"" + e.list + "\",\"sign\":\"" + e.sign + "\"}}");
    };
    struct Case {
        const char* name;
        StandInAnswer answer;
    };
    const Case cases[] = {
        {"error status", StandInAnswer::json("{\"data\":{}}", 500)},
        {"not JSON", StandInAnswer::text(200, "10.0.0.1")},
        {"no data", StandInAnswer::json("{\"code\":0}")},
        {"array answer", StandInAnswer::json("[]")},
        {"no address", data(noAddress)},
        {"no object", data(noObject)},
        {"list not JSON", data(notJson)},
        {"more than 4096 bytes of cipher text", data(oversize)},
        {"enciphered for another key", data(otherKeys)},
        {"list and sign swapped", data({good.sign, good.list})},
    };
    for (const Case& c : cases) {
        resetAddressLists();
        QFile::remove(QString::fromStdString(folder() + kAccount));
        dns_.answerWith(kAccount, c.answer);
        // Clearing the record makes the count below belong to this case alone.
        addressList_.clearRequests();
        EXPECT_EQ(addressesOf(kAccount), asSet({"10.2.0.1", "10.2.0.2"})) << c.name;
        EXPECT_EQ(addressList_.requestCount(), 1u) << c.name;
        // Addresses from the fallback list must not be written to the cache file either; otherwise
        // the next lookup would take them for an HTTP-DNS answer.
        EXPECT_FALSE(cacheFileExists(kAccount)) << c.name;
    }
    const test::RecordedRequest download = addressList_.lastRequest();
    EXPECT_EQ(download.method, "GET");
    EXPECT_EQ(download.target, "/account/iplist.json");
}

TEST_F(AddressSourcesTest, UnreachableHttpDnsFallsThrough) {
    test::TestDeployment::Entries entries = dns_.deploymentEntries();
    {
        // A port nobody listens on any more.
        test::PlainHttpStandIn gone;
        entries["httpdns/service_address"] = gone.address();
    }
    entries["lists/address_list_host"] = "127.0.0.1:" + std::to_string(addressList_.port());
    entries["tls/ca_bundle"] = test::TestCa::instance().caFile();
    // Kept in a named variable so that it lives through the lookup below.
    test::TestDeployment deployment(entries);
    EXPECT_EQ(addressesOf(kAccount), asSet({"10.2.0.1", "10.2.0.2"}));
}

TEST_F(AddressSourcesTest, BuiltInListIsTheLastSource) {
    struct Case {
        const char* name;
        std::string body;
    };
    // Entries are filtered one by one, and a list with nothing left counts as a failed download.
    // In the last case a host name, an address with a port, a number and an empty text are all
    // dropped, which leaves the built-in list.
    const Case cases[] = {
        {"not JSON", "<html>gateway</html>"},
        {"no ips", "{\"proxy\":[\"10.5.0.1:8080\"]}"},
        {"empty ips", "{\"ips\":[]}"},
        {"nothing usable", "{\"ips\":[\"evil.pellora.test\",\"10.2.0.1:443\",5,\"\"]}"},
    };
    for (const Case& c : cases) {
        resetAddressLists();
        addressListBody_ = c.body;
        EXPECT_EQ(addressesOf(kAccount), asSet({"10.3.0.1", "10.3.0.2"})) << c.name;
    }
    // An error status of the address list host counts the same.
    resetAddressLists();
    addressList_.queueFault(test::StandInFault::answerWith(503, "busy"));
    EXPECT_EQ(addressesOf(kAccount), asSet({"10.3.0.1", "10.3.0.2"}));
}

TEST_F(AddressSourcesTest, OnlyAddressTextsAreTaken) {
    dns_.answer(kAccount, "evil.pellora.test;10.0.0.1;;10.0.0.2:443;10.0.0.2", 600);
    EXPECT_EQ(addressesOf(kAccount), asSet({"10.0.0.1", "10.0.0.2"}));
    resetAddressLists();
    dns_.answer(kDocument, "evil.pellora.test", 600);
    QFile::remove(QString::fromStdString(folder() + kDocument));
    // One usable entry is enough for the download to count; the other two are dropped and the
    // built-in list is not consulted.
    addressListBody_ = "{\"ips\":[\"10.2.0.7\",\"evil.pellora.test\",\"10.2.0.8/x\"]}";
    EXPECT_EQ(addressesOf(kDocument), asSet({"10.2.0.7"}));
}

TEST_F(AddressSourcesTest, ProxyListComesFromTheSameSources) {
    // Proxy entries need a port, the reverse of the rule for ordinary hosts.
    dns_.answer(kProxyService, "10.6.0.1:37070;10.6.0.2:37070", 600);
    EXPECT_EQ(addressesOf(kProxyService), asSet({"10.6.0.1:37070", "10.6.0.2:37070"}));

    resetAddressLists();
    QFile::remove(QString::fromStdString(folder() + kProxyService));
    dns_.answerWith(kProxyService, StandInAnswer::json("{}", 500));
    EXPECT_EQ(addressesOf(kProxyService), asSet({"10.5.0.1:8080", "10.5.0.2:8080"}));

    resetAddressLists();
    // The HTTP-DNS answer is still the error set above, and the only downloaded proxy has no port,
    // so both sources fail and the built-in proxies remain.
    addressListBody_ = "{\"ips\":[\"10.2.0.1\"],\"proxy\":[\"10.5.0.1\"]}";
    EXPECT_EQ(addressesOf(kProxyService), asSet({"10.4.0.1:37070", "10.4.0.2:37070"}));
}

TEST_F(AddressSourcesTest, ATtlOfZeroKeepsTheListForAMinute) {
    // Otherwise a bad answer would send every request to the service again.
    dns_.answer(kAccount, "10.0.0.1", 0);
    EXPECT_EQ(addressesOf(kAccount), asSet({"10.0.0.1"}));
    // The changed answer would show up in the next result if the list had already lapsed. The test
    // relies on both lookups falling within the same minute.
    dns_.answer(kAccount, "10.0.0.2", 600);
    EXPECT_EQ(addressesOf(kAccount), asSet({"10.0.0.1"}));
    EXPECT_EQ(dns_.acceptedCount(), 1u);
}

TEST_F(AddressSourcesTest, ConcurrentRequestsWaitForOneRebuild) {
    dns_.answer(kAccount, "10.0.0.1;10.0.0.2", 600);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes to its own element without a lock and the
    // vector never moves.
    std::vector<Strings> results(8);
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            // Holds every thread until all eight have started, so that their requests overlap;
            // otherwise the first could finish its lookup before the others began.
            while (ready < static_cast<int>(results.size())) {
                std::this_thread::yield();
            }
            getCandidateAddresses(kAccount, 6, results[i]);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(dns_.acceptedCount(), 1u);
    // Each caller must get the complete list, so none may be served while the rebuild is still
    // under way.
    for (const Strings& result : results) {
        EXPECT_EQ(asSet(result), asSet({kAccount, "10.0.0.1", "10.0.0.2"}));
    }
}

TEST_F(AddressSourcesTest, FailuresReorderAListFromHttpDns) {
    dns_.answer(kAccount, "10.0.0.1;10.0.0.2;10.0.0.3;10.0.0.4;10.0.0.5", 600);
    // The order of the addresses behind the host is read from a first call and not assumed. Later
    // expectations refer to positions in this vector.
    Strings all;
    getCandidateAddresses(kAccount, 100, all);
    ASSERT_EQ(all.size(), 6u);
    Strings out;
    getCandidateAddresses(kAccount, 2, out);
    EXPECT_EQ(out, Strings({kAccount, all[1]}));
    // The second argument is the entry that failed, here the host name itself, which moves it from
    // the front to the back.
    reportAddressFailure(kAccount, kAccount,
                         NimbHttpException(NimbHttpException::kConnectFailure, 7, 0, "refused"));
    // The host keeps a place even when the limit is short: with a limit of 2 the result is the
    // first address and then the host, although four more addresses rank ahead of it. Each call
    // replaces the contents of the vector and does not append.
    getCandidateAddresses(kAccount, 2, out);
    EXPECT_EQ(out, Strings({all[1], kAccount}));
    getCandidateAddresses(kAccount, 6, out);
    EXPECT_EQ(out, Strings({all[1], all[2], all[3], all[4], all[5], kAccount}));
}

}  // namespace
}  // namespace pellora
