/*
 * Sets values on a NimbConfig and reads them back, partly through its own getters and partly
 * through shared settings outside it, such as NetworkSettings, the log threshold and the host
 * cache folder. Until a host value is set, the getters answer with built-in or deployment values,
 * so many tests check the default first and the override after it. Host contexts are held weakly:
 * each test keeps its context in a local shared pointer, and releasing that pointer is what brings
 * the built-in one back. The last test reads from a second thread while the host side keeps
 * writing.
 */
#include "core/config/NimbConfig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <thread>

#include "core/address/AddressSettings.h"
#include "core/logging/LogSettings.h"
#include "core/transport/NetworkSettings.h"
#include "core/usage/InfoCollectSwitch.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

// Host context with fixed answers, so that a value read through the config tells which context is
// in use: the platform is "linux" here and null in the built-in one.
class HostContext : public INimbContext {
public:
    const char* getPlatform() override { return "linux"; }
    const char* getLanguage() override { return "zh-CN"; }
    const char* getAppName() override { return "writer"; }
    const char* getAppVersion() override { return "11.1"; }
    const char* getAppChannel() override { return "beta"; }
    const char* getDeviceId() override { return "device-1"; }
    const char* getDeviceName() override { return "desk"; }
    const char* getDeviceType() override { return "pc"; }
    const char* getReservedValue() override { return nullptr; }
    const char* getClientVersion() override { return "3"; }
    const char* getUserAgentCookie() override { return "ua"; }
    const char* getAppPlatformUId() override { return "pc-suite"; }
};

class HostDoviContext : public INimbDoviContext {
public:
    // Keeps the pointer without copying the text, so the string must outlive this object; the
    // tests pass literals, which do.
    explicit HostDoviContext(const char* server) : server_(server) {}
    const char* getDoviServer() override { return server_; }
    const char* getDriveServer() override { return "https://drive.host"; }
    const char* getSecurityDocServer() override { return nullptr; }
    const char* getOpenApiServer() override { return nullptr; }

private:
    const char* server_;
};

// Answers null for its server, to tell "a host context without an address" apart from "no host
// context": the first gives an empty string, the second the built-in server.
class HostAccountContext : public INimbAccountContext {
public:
    const char* getAccountServer() override { return nullptr; }
};

// A new fixture object is made for every test, so host values set on config_ in one test are gone
// in the next.
class NimbConfigTest : public ::testing::Test {
protected:
    // Declared before config_ and therefore constructed before it and destroyed after it; the
    // config finds the deployment in place for its whole life.
    test::TestDeployment deployment_;
    NimbConfig config_;
};

TEST_F(NimbConfigTest, BuiltInContextsStandInUntilTheHostSetsItsOwn) {
    EXPECT_EQ(config_.getContext()->getPlatform(), nullptr);
    EXPECT_EQ(config_.getContext()->getDeviceId(), nullptr);
    // The config's server getters return string objects, so EXPECT_EQ compares text. The context's
    // getters return C strings and need EXPECT_STREQ, as EXPECT_EQ would compare addresses.
    EXPECT_EQ(config_.getAccountServer(), "https://account.pellora.test");
    EXPECT_EQ(config_.getDoviServer(), "https://dovi.pellora.test");
    EXPECT_EQ(config_.getDriveServer(), "https://drive.pellora.test");
    EXPECT_EQ(config_.getNoticeServer(), "https://notice.pellora.test");
    EXPECT_STREQ(config_.getDoviContext()->getSecurityDocServer(), "https://securedoc.pellora.test");
    EXPECT_STREQ(config_.getDoviContext()->getOpenApiServer(), "https://openapi.pellora.test");
}

TEST_F(NimbConfigTest, ReleasedContextFallsBackToTheBuiltInOne) {
    // These locals are the only owners, because the config does not keep a context alive.
    auto context = std::make_shared<HostContext>();
    auto dovi = std::make_shared<HostDoviContext>("https://docs.host");
    config_.setContext(context);
    config_.setDoviContext(dovi);
    EXPECT_STREQ(config_.getContext()->getPlatform(), "linux");
    EXPECT_EQ(config_.getDoviServer(), "https://docs.host");

    // A reader that took the context keeps it alive for its own use.
    std::shared_ptr<INimbContext> inUse = config_.getContext();
    context.reset();
    dovi.reset();
    EXPECT_STREQ(inUse->getAppName(), "writer");
    // This was the last owner. Once it lets go the config's reference has expired, and the next
    // getContext returns the built-in context with its null platform.
    inUse.reset();

    EXPECT_EQ(config_.getContext()->getPlatform(), nullptr);
    EXPECT_EQ(config_.getDoviServer(), "https://dovi.pellora.test");
}

TEST_F(NimbConfigTest, NullServerOfAHostContextIsEmpty) {
    // Must stay in scope up to the check: a temporary would expire at once and the built-in server
    // would be returned instead of the empty string.
    auto account = std::make_shared<HostAccountContext>();
    config_.setAccountContext(account);
    EXPECT_EQ(config_.getAccountServer(), "");
}

TEST_F(NimbConfigTest, ThreadCountsAreClampedAndOnlyKnownPoolsChange) {
    struct Case {
        int kind;
        int count;
        int upload, download, general, background;
    };
    // The last four numbers are the expected counts, with 8, 8, 8, 4 as the untouched state.
    // Upload asked for 100 ends at 32, while -1 and 0 end at 8 rather than at zero or one. Kinds 7
    // and -1 name no pool and change nothing.
    const Case cases[] = {
        {0, 100, 32, 8, 8, 4}, {0, -1, 8, 8, 8, 4}, {0, 0, 8, 8, 8, 4}, {1, 3, 8, 3, 8, 4},
        {2, 32, 8, 8, 32, 4},  {3, 1, 8, 8, 8, 1},  {7, 5, 8, 8, 8, 4}, {-1, 5, 8, 8, 8, 4},
    };
    for (const Case& c : cases) {
        // A new config for each case keeps the previous case's count out of the expected defaults.
        NimbConfig config;
        config.setThreadCount(c.kind, c.count);
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " count " << c.count);
        EXPECT_EQ(config.getUploadThreadCount(), c.upload);
        EXPECT_EQ(config.getDownloadThreadCount(), c.download);
        EXPECT_EQ(config.getGeneralThreadCount(), c.general);
        EXPECT_EQ(config.getBackgroundThreadCount(), c.background);
    }
}

TEST_F(NimbConfigTest, LogLevelSetsTheTaskLogThreshold) {
    EXPECT_EQ(getLogThreshold(), 1);
    // Level 2 and the unknown level -1 both give 255. Returning to 0 and 1 afterwards shows that a
    // call can lower the threshold again, and the last pair leaves it at the 1 it started from.
    const std::pair<int, int> cases[] = {{0, 0}, {2, 255}, {1, 1}, {-1, 255}, {0, 0}, {1, 1}};
    for (auto [level, threshold] : cases) {
        config_.setLogLevel(level);
        EXPECT_EQ(getLogThreshold(), threshold) << "level " << level;
    }
}

TEST_F(NimbConfigTest, WorkFolderIsCreatedAndEndsWithASeparator) {
    QTemporaryDir root;
    const std::string base = root.path().toStdString();

    // None of a, b and c exists yet, so the whole chain has to be created, not only the last
    // folder. The separator is added because the given path has none.
    config_.setWorkFolder(base + "/a/b/c");
    EXPECT_TRUE(QDir(QString::fromStdString(base + "/a/b/c")).exists());
    EXPECT_EQ(config_.getWorkFolder(), base + "/a/b/c/");
    EXPECT_EQ(getHostCacheFolder(), base + "/a/b/c/");

    // This path already ends with a separator and must not get a second one.
    config_.setWorkFolder(base + "/");
    EXPECT_EQ(config_.getWorkFolder(), base + "/");

    // Below a plain file no folder can be made: the previous folder stays.
    QFile blocker(root.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // "file" is a plain file, so "file/sub" cannot be created. Neither this call nor the empty
    // path may disturb the stored folder or the host cache folder.
    config_.setWorkFolder(base + "/file/sub");
    config_.setWorkFolder("");
    EXPECT_EQ(config_.getWorkFolder(), base + "/");
    EXPECT_EQ(getHostCacheFolder(), base + "/");
}

// Uses no fixture, since a fixture's config would already be constructed before the test body
// could set TEMP.
TEST(NimbConfigDefaults, WorkFolderDefaultsToTheTemporaryFolder) {
    QTemporaryDir temp;
    const std::string folder = temp.path().toStdString();
    ASSERT_EQ(setenv("TEMP", folder.c_str(), 1), 0);
    test::TestDeployment deployment;
    NimbConfig config;
    EXPECT_EQ(config.getWorkFolder(), folder + "/");
    EXPECT_EQ(getHostCacheFolder(), folder + "/");
    // The variable must not outlive the folder it names, which QTemporaryDir deletes when the test
    // ends.
    unsetenv("TEMP");
}

TEST_F(NimbConfigTest, ProxyTypeMapsToTheNetworkProxyKind) {
    // Types 1 and 2 both mean an HTTP proxy; a type outside 1 to 4 gives no proxy.
    const std::pair<int, int> cases[] = {{1, kProxyHttp},   {2, kProxyHttp}, {3, kProxySocks4},
                                         {4, kProxySocks5}, {0, kProxyNone}, {5, kProxyNone},
                                         {7, kProxyNone},   {-1, kProxyNone}};
    for (auto [type, kind] : cases) {
        NimbProxy proxy;
        proxy.type = type;
        proxy.host = "proxy.local";
        proxy.port = 8080;
        proxy.user = "u";
        proxy.password = "p";
        config_.setProxy(proxy);
        ProxySettings stored = NetworkSettings::instance().getProxy();
        EXPECT_EQ(stored.kind, kind) << "type " << type;
        // Host and port are stored as given even when the type maps to kProxyNone.
        EXPECT_EQ(stored.host, "proxy.local");
        EXPECT_EQ(stored.port, 8080);
    }

    // A later record replaces every field, empty credentials included.
    NimbProxy socks;
    socks.type = 3;
    socks.host = "socks.local";
    socks.port = 1080;
    config_.setProxy(socks);
    ProxySettings stored = NetworkSettings::instance().getProxy();
    EXPECT_EQ(stored.kind, kProxySocks4);
    EXPECT_EQ(stored.user, "");
    EXPECT_EQ(stored.password, "");

    // A default record removes the proxy, which is how a host turns it off again.
    config_.setProxy(NimbProxy());
    EXPECT_FALSE(NetworkSettings::instance().hasProxy());
}

TEST_F(NimbConfigTest, SpeedLimitsAndSwitchesReachTheirSettings) {
    // Two different numbers, so that swapped upload and download limits would show.
    config_.setUploadSpeedLimit(128);
    config_.setDownloadSpeedLimit(256);
    EXPECT_EQ(NetworkSettings::instance().getUploadSpeedLimit(), 128);
    EXPECT_EQ(NetworkSettings::instance().getDownloadSpeedLimit(), 256);

    EXPECT_TRUE(isInfoCollectSend());
    config_.setInfoCollectEnabled(false);
    EXPECT_FALSE(isInfoCollectSend());

    EXPECT_TRUE(isHttpDnsEnabled());
    config_.setHttpDnsEnabled(false);
    EXPECT_FALSE(isHttpDnsEnabled());
}

TEST_F(NimbConfigTest, KeyPairComesFromTheDeploymentUntilTheHostSetsOne) {
    EXPECT_EQ(config_.getAccessId(), "dGVzdC1hY2Nlc3MtaWQtMQ==");
    EXPECT_EQ(config_.getSecretKey(), "0123456789abcdef0123456789abcdef01234567");
    config_.setAccessKey("id", "secret");
    EXPECT_EQ(config_.getAccessId(), "id");
    EXPECT_EQ(config_.getSecretKey(), "secret");
}

TEST_F(NimbConfigTest, AppPlatformIdsAreComparedExactly) {
    for (const char* valid :
         {"android-suite", "pc-suite", "ios-suite", "pc-jovwork", "android-jovwork", "pc_rurudid",
          "pellora-demo", "pellora-test", "pellora-open-demo", "pellora-open-test"}) {
        EXPECT_TRUE(config_.isValidAppPlatformUid(valid)) << valid;
    }
    // Upper case, a trailing space and an underscore in place of the hyphen each make an id
    // invalid. As "pc_rurudid" is valid, the underscore itself is allowed but is not treated as a
    // hyphen.
    for (const char* invalid : {"PC-SUITE", "pc-suite ", "", "pc_suite"}) {
        EXPECT_FALSE(config_.isValidAppPlatformUid(invalid)) << invalid;
    }
    EXPECT_FALSE(config_.isValidAppPlatformUid(nullptr));
}

TEST_F(NimbConfigTest, DocumentServerOnTheDriveHostForbidsTheProxyFallback) {
    EXPECT_FALSE(config_.isDoviServerDrive());
    EXPECT_TRUE(config_.canUseProxyFallback());

    auto drive = std::make_shared<HostDoviContext>("https://drive.pellora.test");
    config_.setDoviContext(drive);
    EXPECT_TRUE(config_.isDoviServerDrive());
    EXPECT_FALSE(config_.canUseProxyFallback());

    // An empty weak pointer brings the built-in document server back. Without this step the
    // fallback would still be forbidden by the drive host, and the proxy check below would prove
    // nothing.
    config_.setDoviContext(std::weak_ptr<INimbDoviContext>());
    NimbProxy http;
    http.type = 1;
    http.host = "proxy.local";
    config_.setProxy(http);
    EXPECT_FALSE(config_.canUseProxyFallback());
    config_.setProxy(NimbProxy());
    EXPECT_TRUE(config_.canUseProxyFallback());
}

TEST_F(NimbConfigTest, ReadersSeeWholeValuesWhileTheHostWrites) {
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            // Each read is one whole value the host wrote (a torn string would mix lengths and bytes).
            const std::string id = config_.getAccessId();
            // Accepts the deployment's id or a run of 'x' of the length just read. A failed
            // assertion returns from the lambda only, so the reader thread ends and the join below
            // still completes.
            ASSERT_TRUE(id == "dGVzdC1hY2Nlc3MtaWQtMQ==" || id == std::string(id.size(), 'x')) << id;
            config_.getContext();
            config_.getWorkFolder();
        }
    });
    auto context = std::make_shared<HostContext>();
    for (int i = 0; i < 2000; ++i) {
        // Lengths run from 1 to 50 and start over, i = 49 giving 50 and i = 50 giving 1, so the
        // stored string keeps changing size under the reader.
        const std::string value(static_cast<size_t>(i % 50 + 1), 'x');
        config_.setAccessKey(value, value);
        config_.setContext(context);
        config_.setContext(std::weak_ptr<INimbContext>());
    }
    // Has to come before the join, because the reader loops until it sees the flag.
    stop = true;
    reader.join();
}

}  // namespace
}  // namespace pellora
