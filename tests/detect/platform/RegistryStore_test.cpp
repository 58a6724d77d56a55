/*
 * Exercises RegistryStore, which keeps registry-style keys and values in an INI file. The tests go
 * from the mapping of key paths to groups, through reading a prepared file, to writing, removing
 * and copying whole keys, and end with the default file's place. Stores that touch a file get one
 * in a temporary folder, so the user's own file is neither read nor changed. Names are matched
 * without regard to case, and a value's type depends on how it was written.
 */
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "DetectTestSupport.h"

namespace pellora::detect {
namespace {

constexpr const char* kCommonKey = "HKEY_CURRENT_USER\\Software\\Trevassa\\Office\\6.0\\Common";

TEST(RegistryStore, KeyPathBecomesGroupPath) {
    const struct {
        const char* keyPath;
        const char* group;
    } cases[] = {
        {kCommonKey, "Software/Trevassa/Office/6.0/Common"},
        {"HKEY_LOCAL_MACHINE\\Software\\Maker", "Software/Maker"},
        {"HKCU\\Software\\Maker\\", "Software/Maker"},
        {"Software\\Maker\\Product", "Software/Maker/Product"},
        {"Software/Maker//Product", "Software/Maker/Product"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegistryStore::groupPath(c.keyPath), c.group) << c.keyPath;
    }
}

// The file the kit keeps its own switches in, in the same form: both read each other's values.
TEST(RegistryStore, ReadsTheSettingsFileOfTheKit) {
    QTemporaryDir folder;
    const QString path = folder.filePath("registry.ini");
    // In the file itself the backslashes are single: they separate the sub-keys below the
    // [Software] section. The quotes keep the comma of the version inside one text.
    ASSERT_TRUE(test::writeFile(path,
                                "[Software]\n"
                                "Trevassa\\Office\\6.0\\Common\\InstallRoot=/opt/jov/office6\n"
                                "Trevassa\\Office\\6.0\\Common\\Version=\"6.0.1, build 7\"\n"
                                "Trevassa\\veruzude\\proxy\\2\\port=37070\n"
                                "Trevassa\\veruzude\\NonHttpProxy=\"1\"\n"));
    const RegistryStore store(path);
    EXPECT_EQ(store.readText(kCommonKey, "InstallRoot"), "/opt/jov/office6");
    EXPECT_EQ(store.readText(kCommonKey, "installroot"), "/opt/jov/office6");
    EXPECT_EQ(store.readText(kCommonKey, "Version"), "6.0.1, build 7");
    // Without quotes in the file, digits can be read as a number.
    EXPECT_EQ(store.readInt("HKEY_CURRENT_USER\\Software\\Trevassa\\veruzude\\proxy\\2", "port"), 37070);
    // readString() tells a missing value from an empty one; readText() gives an empty text for a
    // missing value.
    EXPECT_EQ(store.readString(kCommonKey, "Missing"), std::nullopt);
    EXPECT_EQ(store.readText(kCommonKey, "Missing"), "");
    EXPECT_EQ(store.readInt(kCommonKey, "InstallRoot"), std::nullopt);
    // Quoted, a value is a text whatever it holds.
    EXPECT_EQ(store.readInt("HKCU\\Software\\Trevassa\\veruzude", "NonHttpProxy"), std::nullopt);
    EXPECT_EQ(store.readText("HKCU\\Software\\Trevassa\\veruzude", "nonhttpproxy"), "1");
    // A file that does not exist reads as an empty store, not as an error.
    EXPECT_EQ(RegistryStore(folder.filePath("none.ini")).readString(kCommonKey, "InstallRoot"), std::nullopt);
}

TEST(RegistryStore, WritesRemovesValuesAndWholeKeys) {
    QTemporaryDir folder;
    // The folder "sub" does not exist yet; the first write has to create it.
    RegistryStore store(folder.filePath("sub/registry.ini"));
    const QString proxy = QString(kCommonKey) + "\\proxyinfo";
    ASSERT_TRUE(store.writeString(kCommonKey, "InstallRoot", "/opt/jov"));
    ASSERT_TRUE(store.writeString(kCommonKey, "Version", "6.0.1, build 7"));
    EXPECT_EQ(store.readText(kCommonKey, "Version"), "6.0.1, build 7");
    ASSERT_TRUE(store.writeString(proxy, "proxytype", "2"));
    // A number one level further down, so that removing proxyinfo later shows whether its sub-keys
    // go with it.
    ASSERT_TRUE(store.writeInt(proxy + "\\deeper", "port", 8080));
    // A value written in another case replaces the existing one.
    ASSERT_TRUE(store.writeString(proxy, "ProxyType", "3"));
    EXPECT_EQ(store.readText(proxy, "proxytype"), "3");
    // A text of digits stays a text, also after later writes rewrote the file.
    EXPECT_EQ(store.readInt(proxy, "proxytype"), std::nullopt);
    EXPECT_EQ(store.readInt(proxy + "\\deeper", "port"), 8080);
    // Writing and removing an unrelated value makes the store rewrite the file twice; proxytype
    // must come through both as a text.
    ASSERT_TRUE(store.writeString(kCommonKey, "Spare", "x"));
    ASSERT_TRUE(store.removeValue(kCommonKey, "Spare"));
    EXPECT_EQ(store.readInt(proxy, "proxytype"), std::nullopt);
    EXPECT_TRUE(store.removeValue(proxy, "PROXYTYPE"));
    EXPECT_EQ(store.readString(proxy, "proxytype"), std::nullopt);
    // proxytype is gone by now, so the key needs a value of its own again before the whole key is
    // removed.
    ASSERT_TRUE(store.writeString(proxy, "proxyaddr", "192.0.2.1"));
    // Short root and upper case on purpose: the key must be found although it was written under
    // another spelling. The parent's InstallRoot has to survive.
    EXPECT_TRUE(store.removeKey("HKCU\\Software\\Trevassa\\Office\\6.0\\Common\\PROXYINFO"));
    EXPECT_EQ(store.readString(proxy, "proxyaddr"), std::nullopt);
    EXPECT_EQ(store.readInt(proxy + "\\deeper", "port"), std::nullopt);
    EXPECT_EQ(store.readText(kCommonKey, "InstallRoot"), "/opt/jov");
}

// What a repair keeps of a key before it changes it, and puts back elsewhere.
TEST(RegistryStore, CopiesAWholeKeyWithItsSubKeys) {
    QTemporaryDir folder;
    RegistryStore store(folder.filePath("registry.ini"));
    const QString proxy = QString(kCommonKey) + "\\proxyinfo";
    ASSERT_TRUE(store.writeString(proxy, "proxytype", "2"));
    ASSERT_TRUE(store.writeString(proxy, "proxyaddr", "192.0.2.1:8080, 192.0.2.2:8080"));
    ASSERT_TRUE(store.writeInt(proxy + "\\deeper", "port", 8080));
    ASSERT_TRUE(store.writeString(kCommonKey, "Version", "6.0.1"));
    // Names are relative to the key that is read, with a slash before a sub-key's value: port in
    // proxyinfo\deeper becomes "deeper/port". Numbers appear as texts.
    const QMap<QString, QString> values = {
        {"proxytype", "2"}, {"proxyaddr", "192.0.2.1:8080, 192.0.2.2:8080"}, {"deeper/port", "8080"}};
    // The key's own values and those of its sub-keys; its parent's and siblings' stay out.
    EXPECT_EQ(store.readKey("HKCU\\Software\\Trevassa\\Office\\6.0\\Common\\ProxyInfo"), values);
    // A key that does not exist gives an empty map, the same as a missing file does below.
    EXPECT_EQ(store.readKey("HKEY_CURRENT_USER\\Software\\Nothing"), (QMap<QString, QString>()));

    const QString copy = "HKEY_CURRENT_USER\\Software\\pellora-detect\\backup\\proxyinfo";
    ASSERT_TRUE(store.writeKey(copy, values));
    EXPECT_EQ(store.readKey(copy), values);
    EXPECT_EQ(store.readText(copy, "proxyaddr"), "192.0.2.1:8080, 192.0.2.2:8080");
    // The map held only the text "8080", yet the copy can still be read as a number.
    EXPECT_EQ(store.readInt(copy + "\\deeper", "port"), 8080);
    EXPECT_EQ(RegistryStore(folder.filePath("none.ini")).readKey(copy), (QMap<QString, QString>()));
}

TEST(RegistryStore, DefaultFileFollowsXdgConfigHome) {
    {
        // The block ends this setting before the next one for the same variable begins.
        const test::ScopedEnvironment home("XDG_CONFIG_HOME", QByteArray("/srv/config"));
        EXPECT_EQ(RegistryStore::defaultFilePath(), "/srv/config/pellora/registry.ini");
        EXPECT_EQ(RegistryStore().filePath(), "/srv/config/pellora/registry.ini");
    }
    // A relative path counts as unset, so the default falls back to .config in the home folder.
    const test::ScopedEnvironment relative("XDG_CONFIG_HOME", QByteArray("relative"));
    EXPECT_EQ(RegistryStore::defaultFilePath(), QDir::homePath() + "/.config/pellora/registry.ini");
}

}  // namespace
}  // namespace pellora::detect
