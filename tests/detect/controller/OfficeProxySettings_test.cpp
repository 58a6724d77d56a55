// The proxy settings the repairs change, read back from the settings store together with the
// backup of what they replaced.
#include "engine/OfficeProxySettings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "DetectTestSupport.h"
#include "platform/RegistryStore.h"

namespace pellora::detect {
namespace {

using Values = QMap<QString, QString>;

const QString kCloud = OfficeProxySettings::kCloudProxyKey;
const QString kUpdate = OfficeProxySettings::kUpdateProxyKey;

class ProxyStore : public testing::Test {
protected:
    ProxyStore() : store(folder.filePath("registry.ini")), settings(store) {}
    Values cloudBackup() const { return store.readKey(OfficeProxySettings::backupKey(kCloud)); }
    Values updateBackup() const { return store.readKey(OfficeProxySettings::backupKey(kUpdate)); }

    QTemporaryDir folder;
    RegistryStore store;
    OfficeProxySettings settings;
};

TEST_F(ProxyStore, CloudProxyIsTheMakersAndWhatItReplacedIsKept) {
    store.writeString(kCloud, "hostname", "192.0.2.99");
    store.writeInt(kCloud, "port", 8080);
    store.writeString(kCloud, "user", "jov");
    store.writeString(kCloud, "password", "secret");
    const Values before = store.readKey(kCloud);

    ASSERT_TRUE(settings.writeCloudProxy("192.0.2.30", 37070));
    EXPECT_EQ(store.readKey(kCloud),
              Values({{"hostname", "192.0.2.30"}, {"password", ""}, {"port", "37070"}, {"user", ""}}));
    EXPECT_EQ(store.readInt(kCloud, "port"), 37070);
    EXPECT_EQ(cloudBackup(), before);
    EXPECT_EQ(OfficeProxySettings::backupKey(kCloud),
              "HKEY_CURRENT_USER\\Software\\pellora-detect\\backup\\Software\\Trevassa\\veruzude\\proxy\\2");

    // Writing the same again keeps the backup of what was there first.
    ASSERT_TRUE(settings.writeCloudProxy("192.0.2.30", 37070));
    EXPECT_EQ(cloudBackup(), before);
    // Another proxy replaces the maker's: that is what is kept now.
    store.writeString(kCloud, "hostname", "192.0.2.77");
    ASSERT_TRUE(settings.writeCloudProxy("192.0.2.30", 37070));
    EXPECT_EQ(cloudBackup().value("hostname"), "192.0.2.77");
}

TEST_F(ProxyStore, UpdateProxyIsClearedWithItsSubKeysAndKept) {
    store.writeString(kUpdate, "proxytype", "2");
    store.writeString(kUpdate, "proxyaddr", "192.0.2.1:8080");
    store.writeString(kUpdate + "\\auth", "user", "jov");
    store.writeString(OfficeProxySettings::kUpdateProxyKey + QString("x"), "other", "stays");
    const Values before = store.readKey(kUpdate);
    ASSERT_EQ(before.size(), 3);

    ASSERT_TRUE(settings.clearUpdateProxy());
    EXPECT_TRUE(store.readKey(kUpdate).isEmpty());
    EXPECT_EQ(updateBackup(), before);
    EXPECT_EQ(store.readText(OfficeProxySettings::kUpdateProxyKey + QString("x"), "other"), "stays");
    // Clearing what is clear keeps the backup.
    ASSERT_TRUE(settings.clearUpdateProxy());
    EXPECT_EQ(updateBackup(), before);
}

TEST_F(ProxyStore, AStoreThatCannotBeWrittenFails) {
    // The store's folder is a file: nothing can be written below it.
    ASSERT_TRUE(test::writeFile(folder.filePath("file"), "x"));
    RegistryStore blocked(folder.filePath("file/registry.ini"));
    EXPECT_FALSE(OfficeProxySettings(blocked).writeCloudProxy("192.0.2.30", 37070));
}

}  // namespace
}  // namespace pellora::detect
