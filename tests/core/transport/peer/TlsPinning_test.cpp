// Certificate checks: always on, with the deployment's CA bundle, also for a request pinned to an
// address.
#include "core/transport/CurlHandlePool.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "support/NginxServer.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace pellora {
namespace {

using test::NginxServer;
using test::TestCa;

const char* const kBody = "pinned hello\n";

// Starts nginx on a loopback address chosen by the test and fetches a known file from it. The
// deployment held as a member names the test CA as the trusted bundle for the whole test.
class TlsPinning : public ::testing::Test {
protected:
    // Without a certificate of the test's own the server keeps NginxServer's default one, which
    // the pinning test expects to be valid for svc.pellora.test.
    static std::unique_ptr<NginxServer> startServer(const std::string& address, const std::string& cert = "",
                                                    const std::string& key = "") {
        NginxServer::Options options;
        options.addresses = {address};
        options.certFile = cert;
        options.keyFile = key;
        auto server = std::make_unique<NginxServer>(options);
        std::ofstream(server->file("hello.txt")) << kBody;
        return server;
    }
    // An empty connect address leaves the request unpinned. The address info is filled after
    // perform() returned, so it stays untouched when that throws.
    static HttpResponse get(const std::string& url, const std::string& connectAddress, bool skipHostCheck,
                            CurlAddressInfo* address = nullptr) {
        Request request("t");
        request.setUrl(url);
        request.setGet();
        request.setConnectAddress(connectAddress);
        request.setSkipHostCheck(skipHostCheck);
        HttpResponse response = request.perform();
        if (address != nullptr) {
            *address = request.getTransfer().getAddressInfo();
        }
        return response;
    }
    void TearDown() override { clearCurlHandlePool(); }

    test::TestDeployment deployment_{{{"tls/ca_bundle", TestCa::instance().caFile()}}};
};

TEST_F(TlsPinning, PinnedRequestKeepsTheServiceName) {
    const auto server = startServer("127.0.0.2");
    CurlAddressInfo address;
    const std::string url = "https://svc.pellora.test:" + std::to_string(server->port()) + "/hello.txt";
    const HttpResponse response = get(url, "127.0.0.2", false, &address);
    EXPECT_EQ(response.getCurlCode(), 0);
    EXPECT_EQ(response.getStatus(), 200);
    EXPECT_EQ(response.getBody(), kBody);
    // The address of the real peer, which shows that the pin was used.
    EXPECT_EQ(address.primaryIp, "127.0.0.2");
    EXPECT_EQ(address.primaryPort, server->port());
}

TEST_F(TlsPinning, PinnedRequestUsesTheSchemesDefaultPort) {
    // Nothing listens on 127.0.0.2:443; libcurl's error names where the request went, and no
    // name lookup for the URL's host took place.
    Request request("t");
    // The URL has no port, so the pin has to take 443 from the https scheme.
    request.setUrl("https://svc.pellora.test/hello.txt");
    request.setGet();
    request.setConnectAddress("127.0.0.2");
    request.setTimeouts(10, 2);
    try {
        request.perform();
        FAIL() << "nothing thrown";
    } catch (const NimbHttpException& e) {
        EXPECT_TRUE(e.isConnectException());
        EXPECT_NE(std::string(e.what()).find("127.0.0.2 port 443"), std::string::npos) << e.what();
    }
}

TEST_F(TlsPinning, CertificateNotNamingTheHostFailsEvenWhenPinnedOrSkipped) {
    // The certificate comes from the trusted test CA but names a different host, so a failure
    // below is about the name and not about the issuer.
    const auto [cert, key] = TestCa::instance().issue({"elsewhere.pellora.invalid"}, {});
    const auto server = startServer("127.0.0.3", cert, key);
    const std::string port = std::to_string(server->port());
    const std::string named = "https://svc.pellora.test:" + port + "/hello.txt";
    const std::string byAddress = "https://127.0.0.3:" + port + "/hello.txt";
    struct Case {
        std::string url;
        std::string connectAddress;
        bool skipHostCheck;
    };
    // Two ways to reach the server, by a pinned name and by its bare address, each with and
    // without the skip flag. All four must fail, so the flag does not switch the name check off.
    for (const auto& c : {Case{named, "127.0.0.3", false}, Case{named, "127.0.0.3", true},
                          Case{byAddress, "", false}, Case{byAddress, "", true}}) {
        HttpResponse response;
        // A failed certificate check is returned in the response and not thrown, so the code has
        // to be checked there.
        ASSERT_NO_THROW(response = get(c.url, c.connectAddress, c.skipHostCheck)) << c.url;
        EXPECT_EQ(response.getCurlCode(), CURLE_PEER_FAILED_VERIFICATION) << c.url << " " << c.skipHostCheck;
        EXPECT_FALSE(response.isSuccess());
        // The handshake fails before the request is sent, so no content can have come through.
        EXPECT_EQ(response.getBody(), "");
    }
    // The same server is fine for a name its certificate carries.
    const HttpResponse good =
        get("https://elsewhere.pellora.invalid:" + port + "/hello.txt", "127.0.0.3", false);
    EXPECT_EQ(good.getStatus(), 200);
}

// The same URL and server are asked twice, so the changed bundle alone explains the different
// result.
TEST_F(TlsPinning, TrustComesFromTheDeploymentBundle) {
    const auto server = startServer("127.0.0.1");
    const std::string url = server->url("/hello.txt");
    EXPECT_EQ(get(url, "", false).getStatus(), 200);
    {
        // The system store does not know the test CA.
        test::TestDeployment systemStore(test::TestDeployment::Entries{{"tls/ca_bundle", ""}});
        // This needs a new handshake: a connection kept open from the first request would answer
        // 200 without checking the certificate again.
        EXPECT_EQ(get(url, "", false).getCurlCode(), CURLE_PEER_FAILED_VERIFICATION);
    }
}

}  // namespace
}  // namespace pellora
