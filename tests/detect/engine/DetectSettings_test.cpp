/*
 * Loads settings from ini files and checks the fields they end up in. One file fills the groups
 * with distinct values, so a value that landed in the wrong field would show; a second pass gives
 * unusable values or no file at all and expects the defaults. The rest covers where the file is
 * looked for and what the repository's own file may contain.
 */
#include "engine/DetectSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>

#include "DetectTestSupport.h"

namespace pellora::detect {
namespace {

TEST(DetectSettings, ReadsEveryGroupOfTheFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath("detect.ini");
    ASSERT_TRUE(test::writeFile(path, R"(
[local_network]
reference_urls = https://a.example.test,  https://www.a.example.test ,
probe_timeout_ms = 250
[cloud_hosts]
account = https://account.example.test:8443
account_addresses = 192.0.2.1, 192.0.2.2
drive = https://drive.example.test
notice = https://notice.example.test
[storage_hosts]
urls = https://s1.example.test, https://s2.example.test
[cdn_hosts]
urls = https://cdn.example.test
[time]
servers = 127.0.0.1:1123, [::1]:123
connect_timeout_ms = 100
answer_timeout_ms = 200
[pages]
feedback_server = https://feedback.example.test:9703
help_desk = https://help.example.test
feedback_timeout_ms = 300
[proxy]
address = 192.0.2.30
port = 8080
[test_account]
name = tester@example.test
password = abc1234567
[kit]
account_host = account.example.test
[signer]
accepted_name_1 = "Pellora Example Co.,Ltd."
accepted_name_2 = "Pellora Example Co., Ltd"
ca_bundle = /tmp/ca.pem
[account_cache]
sync_info_group = ab+/cd==
token_group = ef/gh+=
expected_identifier = ij==
[waits]
kit_log_ms = 5
plugin_folder_ms = 6
cloud_service_ms = 7
cloud_service_tries = 2
terminate_grace_ms = 8
[tls]
ca_bundle = /tmp/tls.pem
[platform]
registry_file = /tmp/registry.ini
nft_program = /bin/false
opener_program = /opt/desktop/open
)"));
    const DetectSettings settings = DetectSettings::load(path);
    EXPECT_TRUE(settings.loaded);
    // The list in the file has extra blanks after the first comma and a comma at the end; entries
    // are trimmed and the empty last one is dropped, which leaves two.
    EXPECT_EQ(settings.probes.referenceUrls,
              QStringList({"https://a.example.test", "https://www.a.example.test"}));
    EXPECT_EQ(settings.probes.timeoutMs, 250);
    // The group has four keys but gives three hosts: account_addresses is no host of its own, it
    // supplies the expected addresses of account.
    ASSERT_EQ(settings.probes.cloudHosts.size(), 3);
    EXPECT_EQ(settings.probes.cloudHosts[0].role, "account");
    EXPECT_EQ(settings.probes.cloudHosts[0].url, "https://account.example.test:8443");
    EXPECT_EQ(settings.probes.cloudHosts[0].expectedAddresses, QStringList({"192.0.2.1", "192.0.2.2"}));
    EXPECT_EQ(settings.probes.cloudHosts[1].role, "drive");
    // A host without a matching addresses key gets an empty list.
    EXPECT_TRUE(settings.probes.cloudHosts[1].expectedAddresses.isEmpty());
    EXPECT_EQ(settings.probes.cloudHosts[2].role, "notice");
    EXPECT_EQ(settings.probes.storageUrls.size(), 2);
    EXPECT_EQ(settings.probes.cdnUrls, QStringList({"https://cdn.example.test"}));
    // Servers stay as text with their port, and an IPv6 address keeps its brackets, which part it
    // from the port.
    EXPECT_EQ(settings.time.servers, QStringList({"127.0.0.1:1123", "[::1]:123"}));
    EXPECT_EQ(settings.time.connectTimeoutMs, 100);
    EXPECT_EQ(settings.time.answerTimeoutMs, 200);
    EXPECT_EQ(settings.pages.feedbackServer, "https://feedback.example.test:9703");
    EXPECT_EQ(settings.pages.helpDesk, "https://help.example.test");
    EXPECT_EQ(settings.pages.feedbackTimeoutMs, 300);
    EXPECT_EQ(settings.proxy.address, "192.0.2.30");
    EXPECT_EQ(settings.proxy.port, 8080);
    EXPECT_EQ(settings.testAccount.name, "tester@example.test");
    EXPECT_EQ(settings.testAccount.password, "abc1234567");
    EXPECT_EQ(settings.accountHost, "account.example.test");
    // The names contain commas themselves, so each has a numbered key and stands in quotes; read
    // as a comma list they would fall apart.
    EXPECT_EQ(settings.signer.acceptedNames,
              QStringList({"Pellora Example Co.,Ltd.", "Pellora Example Co., Ltd"}));
    EXPECT_EQ(settings.signer.caBundle, "/tmp/ca.pem");
    // Slashes, plus signs and trailing equals signs must come through unchanged, although an
    // equals sign also parts key from value.
    EXPECT_EQ(settings.accountCache.syncInfoGroup, "ab+/cd==");
    EXPECT_EQ(settings.accountCache.tokenGroup, "ef/gh+=");
    EXPECT_EQ(settings.accountCache.expectedIdentifier, "ij==");
    EXPECT_EQ(settings.waits.kitLogMs, 5);
    EXPECT_EQ(settings.waits.pluginFolderMs, 6);
    EXPECT_EQ(settings.waits.cloudServiceMs, 7);
    EXPECT_EQ(settings.waits.cloudServiceTries, 2);
    EXPECT_EQ(settings.waits.terminateGraceMs, 8);
    EXPECT_EQ(settings.tlsCaBundle, "/tmp/tls.pem");
    EXPECT_EQ(settings.platform.registryFile, "/tmp/registry.ini");
    EXPECT_EQ(settings.platform.nftProgram, "/bin/false");
    EXPECT_EQ(settings.platform.openerProgram, "/opt/desktop/open");
    // The platform options draw on several groups: registry file and nft program from platform,
    // the grace time from waits, and the bundle from signer, so /tmp/ca.pem and not the
    // /tmp/tls.pem of the tls group.
    const PlatformServices::Options options = settings.platformOptions();
    EXPECT_EQ(options.registryFile, "/tmp/registry.ini");
    EXPECT_EQ(options.nftProgram, "/bin/false");
    EXPECT_EQ(options.signerCaBundle, "/tmp/ca.pem");
    EXPECT_EQ(options.terminateGraceMs, 8);
    // No key in the file sets the display, so it is left empty for the caller to fill.
    EXPECT_TRUE(options.display.isEmpty());
}

TEST(DetectSettings, MissingOrUnusableValuesKeepTheirDefaults) {
    QTemporaryDir folder;
    const QString path = folder.filePath("detect.ini");
    // One value is not a number and the other is a negative one; both count as unusable, so 3000
    // and 5000 ms apply instead.
    ASSERT_TRUE(test::writeFile(path, "[time]\nconnect_timeout_ms = soon\nanswer_timeout_ms = -5\n"));
    // The same expectations hold for a file with bad values and for a path where no file exists.
    for (const DetectSettings& settings :
         {DetectSettings::load(path), DetectSettings::load(folder.filePath("none"))}) {
        EXPECT_EQ(settings.probes.timeoutMs, 3000);
        EXPECT_EQ(settings.time.connectTimeoutMs, 3000);
        EXPECT_EQ(settings.time.answerTimeoutMs, 5000);
        EXPECT_EQ(settings.pages.feedbackTimeoutMs, 3000);
        EXPECT_EQ(settings.proxy.port, 37070);
        EXPECT_EQ(settings.waits.kitLogMs, 500);
        EXPECT_EQ(settings.waits.pluginFolderMs, 1000);
        EXPECT_EQ(settings.waits.cloudServiceMs, 2000);
        EXPECT_EQ(settings.waits.cloudServiceTries, 3);
        EXPECT_EQ(settings.platform.nftProgram, "/usr/sbin/nft");
        EXPECT_EQ(settings.platform.openerProgram, "/usr/bin/xdg-open");
        EXPECT_TRUE(settings.probes.cloudHosts.isEmpty());
    }
    // The defaults look alike in both cases, so this flag is how a caller learns that there was no
    // file to read.
    EXPECT_FALSE(DetectSettings::load(folder.filePath("none")).loaded);
}

TEST(DetectSettings, FileComesFromTheEnvironmentElseBesideTheProgram) {
    {
        // The block ends this override before the next one for the same variable is made, so the
        // two never overlap.
        const test::ScopedEnvironment variable(DetectSettings::kEnvironmentVariable,
                                               QByteArray("/etc/pellora/d.ini"));
        EXPECT_EQ(DetectSettings::defaultPath(), "/etc/pellora/d.ini");
    }
    // Given no value, the path falls back to the program's folder, whatever the environment of the
    // test run holds.
    const test::ScopedEnvironment variable(DetectSettings::kEnvironmentVariable, std::nullopt);
    EXPECT_EQ(DetectSettings::defaultPath(), QCoreApplication::applicationDirPath() + "/pellora-detect.ini");
}

// The file the repository ships: complete, web hosts over https only, and no credential.
TEST(DetectSettings, ShippedFileNamesOnlyExampleHostsOverHttpsAndNoCredential) {
    // The path is joined from adjacent string literals, so the macro has to expand to a quoted
    // string.
    const DetectSettings settings = DetectSettings::load(PELLORA_SOURCE_DIR "/deploy/pellora-detect.ini");
    // Fatal on purpose: a file that was not read would also have an empty name and password, and
    // the checks below would pass without having seen it.
    ASSERT_TRUE(settings.loaded);
    EXPECT_TRUE(settings.testAccount.name.isEmpty());
    EXPECT_TRUE(settings.testAccount.password.isEmpty());
    QStringList web = settings.probes.referenceUrls + settings.probes.storageUrls + settings.probes.cdnUrls;
    for (const DetectSettings::CloudHost& host : settings.probes.cloudHosts) {
        web << host.url;
    }
    // The time servers are left out because they are host and port pairs rather than URLs; they
    // are only counted below.
    web << settings.pages.feedbackServer << settings.pages.helpDesk;
    // These counts are tied to the shipped file: adding or removing a host there means changing
    // the number here. They also keep the loop below from passing on empty lists.
    EXPECT_EQ(settings.probes.cloudHosts.size(), 5);
    EXPECT_EQ(settings.probes.referenceUrls.size(), 2);
    EXPECT_EQ(settings.time.servers.size(), 4);
    for (const QString& url : web) {
        const QUrl parsed(url);
        // An empty setting or a bare host name without a scheme fails here too, because it parses
        // with an empty scheme.
        EXPECT_EQ(parsed.scheme(), "https") << url.toStdString();
        // The top-level domain example is reserved for documentation, so no shipped address can
        // belong to a real host. The leading dot makes it a whole label: a.example passes, while
        // myexample does not.
        EXPECT_TRUE(parsed.host().endsWith(".example")) << url.toStdString();
    }
    EXPECT_EQ(settings.signer.acceptedNames.size(), 2);
}

}  // namespace
}  // namespace pellora::detect
