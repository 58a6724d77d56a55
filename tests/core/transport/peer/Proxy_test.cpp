// Exchanges through real proxies: an HTTP proxy (tinyproxy), SOCKS4 and SOCKS5 (dante) and a SOCKS5
// proxy that demands a user and password (microsocks).
#include "core/transport/CurlHandlePool.h"
#include "core/transport/NetworkSettings.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "support/NginxServer.h"
#include "support/PeerProcess.h"
#include "support/ProxyServers.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <tuple>

namespace pellora {
namespace {

using test::NginxServer;

// Sends one GET for a known body to nginx over HTTPS through proxies run on this machine, and
// checks whether it succeeds, what the proxy logged and whether credentials went out. The helper
// get turns an exchange into an Outcome, so a refusal is a value to compare and not an exception.
// The proxy settings and the pool of curl handles are shared by the whole process, and a pooled
// handle can bring back a connection made under earlier settings, so several tests clear the pool
// between steps.
const char* const kBody = "through a proxy\n";

class ProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<NginxServer>();
        std::ofstream(server_->file("hello.txt")) << kBody;
    }
    // kProxyNone is not the same as an empty host of kind kProxyHttp: with none set, a request may
    // use its own proxy, while an empty host rules out that one too.
    void TearDown() override {
        NetworkSettings::instance().setProxy("", 0, "", "", kProxyNone);
        clearCurlHandlePool();
    }
    struct Outcome {
        int code = -1;  // 0 for a success, else the libcurl code or the status negated
        std::string body;
        std::vector<std::string> sent;  // header lines sent, those to the proxy included
        bool sentProxyCredentials() const {
            return std::any_of(sent.begin(), sent.end(), [](const std::string& line) {
                return line.rfind("Proxy-Authorization:", 0) == 0;
            });
        }
    };
    Outcome get(const std::string& ownProxy = "") {
        Request request("t");
        request.setUrl(server_->url("/hello.txt"));
        request.setGet();
        request.setProxy(ownProxy);
        Outcome outcome;
        try {
            const HttpResponse response = request.perform();
            outcome.body = response.getBody();
            // The curl code is tested before the status: a broken transfer gives its positive curl
            // code, and a complete 404 gives -404, so the two cannot be confused.
            outcome.code = response.isSuccess()          ? 0
                           : response.getCurlCode() != 0 ? response.getCurlCode()
                                                         : -response.getStatus();
        } catch (const NimbHttpException& e) {
            outcome.code = e.getCurlCode();
        }
        // Read outside the try because the request outlives it: the lines sent are wanted for a
        // refused exchange as well.
        outcome.sent = request.getTransfer().getDebugInfo().sentHeaders;
        return outcome;
    }
    // Proxies write their logs on their own time.
    template <typename Proxy>
    static bool logShows(const Proxy& proxy, const std::string& text, size_t from = 0) {
        // Up to 200 looks with 10 ms between them, so a missing text costs at least two seconds
        // before the answer is false.
        for (int i = 0; i < 200; ++i) {
            const std::string log = proxy.log();
            if (log.size() > from && log.find(text, from) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Counts in a single snapshot of the log without waiting, so the lines concerned should have
    // been seen through logShows first.
    template <typename Proxy>
    size_t connectCount(const Proxy& proxy) const {
        const std::string log = proxy.log();
        size_t count = 0;
        for (size_t at = log.find(connectLine()); at != std::string::npos;
             at = log.find(connectLine(), at + 1)) {
            ++count;
        }
        return count;
    }
    // For an https URL an HTTP proxy is asked to open a tunnel with CONNECT, so its log names the
    // host and port but no path.
    std::string connectLine() const { return "CONNECT 127.0.0.1:" + std::to_string(server_->port()); }

    test::TestDeployment deployment_{{{"tls/ca_bundle", test::TestCa::instance().caFile()}}};
    std::unique_ptr<NginxServer> server_;
};

TEST_F(ProxyTest, HttpProxyFromTheSettings) {
    test::HttpProxyServer proxy;
    NetworkSettings::instance().setProxy("127.0.0.1", proxy.port(), "", "", kProxyHttp);
    const Outcome outcome = get();
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.body, kBody);
    // The body alone could have come over a direct connection; the log shows the proxy was used.
    EXPECT_TRUE(logShows(proxy, connectLine())) << proxy.log();
}

TEST_F(ProxyTest, OwnProxyOnlyWhileTheSettingsHoldNone) {
    test::HttpProxyServer own;
    test::HttpProxyServer configured;
    const std::string ownAddress = "127.0.0.1:" + std::to_string(own.port());
    EXPECT_EQ(get(ownAddress).code, 0);
    EXPECT_TRUE(logShows(own, connectLine()));

    // A configured proxy wins over the own one.
    NetworkSettings::instance().setProxy("127.0.0.1", configured.port(), "", "", kProxyHttp);
    EXPECT_EQ(get(ownAddress).code, 0);
    EXPECT_TRUE(logShows(configured, connectLine()));

    // A configured proxy without a host means no proxy at all.
    NetworkSettings::instance().setProxy("", 0, "", "", kProxyHttp);
    // A pooled handle could reuse an open tunnel without a new CONNECT, and the counts below would
    // then prove nothing.
    clearCurlHandlePool();
    EXPECT_EQ(get(ownAddress).code, 0);
    // Each count is still the 1 from its own earlier exchange, so the third went directly.
    EXPECT_EQ(connectCount(own), 1u);
    EXPECT_EQ(connectCount(configured), 1u);
}

TEST_F(ProxyTest, HttpProxyCredentialsOnlyWithUserAndPassword) {
    test::HttpProxyServer proxy("kit", "s3cret");
    NetworkSettings& settings = NetworkSettings::instance();
    settings.setProxy("127.0.0.1", proxy.port(), "kit", "s3cret", kProxyHttp);
    Outcome outcome = get();
    EXPECT_EQ(outcome.code, 0);
    EXPECT_TRUE(outcome.sentProxyCredentials());

    // Half a pair counts as no credentials: no header is sent, and the proxy refuses.
    for (const auto& [user, password] : {std::make_pair("kit", ""), std::make_pair("", "s3cret")}) {
        settings.setProxy("127.0.0.1", proxy.port(), user, password, kProxyHttp);
        outcome = get();
        EXPECT_NE(outcome.code, 0) << user << "/" << password;
        EXPECT_FALSE(outcome.sentProxyCredentials()) << user << "/" << password;
    }
    settings.setProxy("127.0.0.1", proxy.port(), "kit", "wrong", kProxyHttp);
    outcome = get();
    EXPECT_NE(outcome.code, 0);
    // A complete pair is sent even when it is wrong, which sets this refusal apart from the two
    // above.
    EXPECT_TRUE(outcome.sentProxyCredentials());
}

// One proxy per version: each refuses the other version itself, so the kit must speak the one set.
TEST_F(ProxyTest, SocksProxiesFromTheSettings) {
    using Version = test::SocksProxyServer::Version;
    for (const auto& [version, kind, other] : {std::make_tuple(Version::k5, kProxySocks5, kProxySocks4),
                                               std::make_tuple(Version::k4, kProxySocks4, kProxySocks5)}) {
        test::SocksProxyServer proxy(version);
        NetworkSettings::instance().setProxy("127.0.0.1", proxy.port(), "", "", kind);
        const Outcome outcome = get();
        EXPECT_EQ(outcome.code, 0) << kind;
        EXPECT_EQ(outcome.body, kBody);
        // dante writes the target as address.port.
        EXPECT_TRUE(logShows(proxy, "127.0.0.1." + std::to_string(server_->port()), 0))
            << "kind " << kind << ": " << proxy.log();
        // The next exchange has to connect anew; over the working connection it could succeed
        // without ever trying the other version.
        clearCurlHandlePool();

        NetworkSettings::instance().setProxy("127.0.0.1", proxy.port(), "", "", other);
        EXPECT_NE(get().code, 0) << "kind " << other << " through a proxy of the other version";
        clearCurlHandlePool();
    }
}

TEST_F(ProxyTest, Socks5CredentialsOnlyWithUserAndPassword) {
    test::SocksAuthProxyServer proxy("kit", "s3cret");
    NetworkSettings& settings = NetworkSettings::instance();
    settings.setProxy("127.0.0.1", proxy.port(), "kit", "s3cret", kProxySocks5);
    EXPECT_EQ(get().code, 0);
    // Drops the connection the proxy has already accepted, so the next exchange must authenticate
    // itself.
    clearCurlHandlePool();
    // Without a password no credentials are offered, and the proxy refuses.
    settings.setProxy("127.0.0.1", proxy.port(), "kit", "", kProxySocks5);
    EXPECT_NE(get().code, 0);
    settings.setProxy("127.0.0.1", proxy.port(), "kit", "wrong", kProxySocks5);
    EXPECT_NE(get().code, 0);
}

}  // namespace
}  // namespace pellora
