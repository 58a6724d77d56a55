/*
 * Checks a registry-like store kept in a text file: how key paths become groups, how a value
 * counts as number or text, how writes replace and persist, and which file is used by default.
 * Each test that needs a file works in its own temporary folder, either writing the text by hand
 * before the store is built or letting the store create it. Results are read back through the
 * store and, where the form on disk matters, from the raw file. The last test also changes
 * environment variables, which scoped objects put back in reverse order.
 */
#include "core/platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "support/TestDeployment.h"

namespace pellora {
namespace {

constexpr const char* kCommonKey = "HKEY_CURRENT_USER\\Software\\Trevassa\\Office\\6.0\\Common";

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment {
public:
    // A null value means the variable is unset for the scope, which is not the same as setting it
    // to an empty string.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied into a string because getenv points into the environment, which the setenv
            // below may change.
            old_ = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        // The optional tells a variable that was unset from one that was empty, so each returns to
        // its exact earlier state.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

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

TEST(RegistryStore, ReadsAFileWrittenByHand) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("registry.ini").toStdString();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the store opens the path.
    std::ofstream(path) << "[Software/Trevassa/Office/6.0/Common]\n"
                        << "DisablePelloraHook=1\n"
                        << "NonHttpProxy=proxy.example.test:8080\n"
                        << "Spaced = 7 \n"
                        << "Negative=-3\n"
                        << "Word=yes\n"
                        << "Hex=0x10\n"
                        << "[Software/Other]\n"
                        << "Count=5\n";
    const RegistryStore store(path);

    const struct {
        const char* keyPath;
        const char* name;
        // An empty optional stands both for a value that is absent and for one that is no plain
        // decimal: Hex must give neither 16 nor 0.
        std::optional<long long> expected;
    } ints[] = {
        {kCommonKey, "disablepellorahook", 1},  // names match without regard to case
        {"hkey_current_user\\software\\trevassa\\office\\6.0\\common", "DISABLEPELLORAHOOK", 1},
        {kCommonKey, "Spaced", 7},
        {kCommonKey, "Negative", -3},
        {kCommonKey, "Word", std::nullopt},
        {kCommonKey, "Hex", std::nullopt},
        {kCommonKey, "Missing", std::nullopt},
        {kCommonKey, "Count", std::nullopt},  // a value of another key
        {"HKEY_CURRENT_USER\\Software\\Other", "Count", 5},
    };
    for (const auto& c : ints) {
        EXPECT_EQ(store.readInt(c.keyPath, c.name), c.expected) << c.keyPath << " " << c.name;
    }
    EXPECT_EQ(store.readString(kCommonKey, "NonHttpProxy"), "proxy.example.test:8080");
    EXPECT_EQ(store.readString(kCommonKey, "Missing"), std::nullopt);
}

TEST(RegistryStore, MissingFileReadsNothingAndStaysMissing) {
    QTemporaryDir folder;
    // The folder "none" is not created either, so the store has to cope with a missing parent
    // folder as well as a missing file.
    const std::string path = folder.filePath("none/registry.ini").toStdString();
    const RegistryStore store(path);
    EXPECT_EQ(store.readInt(kCommonKey, "disablepellorahook"), std::nullopt);
    EXPECT_EQ(store.readString(kCommonKey, "NonHttpProxy"), std::nullopt);
    // Building a store and reading from it must leave no trace on disk; only a write may create
    // the file.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

TEST(RegistryStore, WritesReadBackAndReplaceTheValueWhateverItsCase) {
    QTemporaryDir folder;
    // Neither "new" nor "folder" exists yet, so the first write has to create both.
    const std::string path = folder.filePath("new/folder/registry.ini").toStdString();
    {
        // This store is gone before the next one is built, so the values read below must have
        // reached the file.
        RegistryStore store(path);
        ASSERT_TRUE(store.writeInt(kCommonKey, "DisablePelloraHook", 1));
        // The comma belongs to the text: the value must come back as one string, not split into
        // two.
        ASSERT_TRUE(store.writeString(kCommonKey, "NonHttpProxy", "a.example.test:1,b.example.test:2"));
    }
    RegistryStore store(path);
    EXPECT_EQ(store.readInt(kCommonKey, "disablepellorahook"), 1);
    EXPECT_EQ(store.readString(kCommonKey, "NonHttpProxy"), "a.example.test:1,b.example.test:2");

    ASSERT_TRUE(store.writeInt(kCommonKey, "disablepellorahook", 0));
    EXPECT_EQ(store.readInt(kCommonKey, "DisablePelloraHook"), 0);
    // Looks at the raw text because lookups ignore case and would hide a second entry spelled
    // differently.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).count("disablepellorahook", Qt::CaseInsensitive), 1)
        << "one value, not two differing in case";

    // Removal ignores case too, and the neighbouring value in the same group must survive it.
    ASSERT_TRUE(store.removeValue(kCommonKey, "DISABLEPELLORAHOOK"));
    EXPECT_EQ(store.readInt(kCommonKey, "disablepellorahook"), std::nullopt);
    EXPECT_EQ(store.readString(kCommonKey, "NonHttpProxy"), "a.example.test:1,b.example.test:2");
}

// Reads the bytes unformatted, so spaces and line ends are kept; a file that cannot be opened
// gives an empty string.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An unquoted decimal is a number; a quoted value is a text whatever it holds.
TEST(RegistryStore, QuotesTellATextFromANumber) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("registry.ini").toStdString();
    std::ofstream(path) << "[Software/Trevassa/Office/6.0/Common]\n"
                        << "Number=1\n"
                        << "Text=\"1\"\n"
                        << "SpacedText = \" 7 \" \n"
                        << "Word=\"on\"\n";
    const RegistryStore store(path);
    const struct {
        const char* name;
        std::optional<long long> number;
        // Not optional, because every value here can be read as text: Number gives both 1 and "1".
        // Spaces inside the quotes belong to the value, those outside do not, so SpacedText reads
        // as " 7 ".
        const char* text;
    } cases[] = {
        {"Number", 1, "1"},           {"Text", std::nullopt, "1"},
        {"text", std::nullopt, "1"},  {"SpacedText", std::nullopt, " 7 "},
        {"Word", std::nullopt, "on"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store.readInt(kCommonKey, c.name), c.number) << c.name;
        EXPECT_EQ(store.readString(kCommonKey, c.name), c.text) << c.name;
    }
}

TEST(RegistryStore, ADigitsOnlyTextStaysATextThroughLaterWrites) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("registry.ini").toStdString();
    // Here only the quotes in a file the store did not write mark -12 as a text.
    std::ofstream(path) << "[Software/Trevassa/Office/6.0/Common]\nHandWritten=\"-12\"\n";
    RegistryStore store(path);
    ASSERT_TRUE(store.writeString(kCommonKey, "Digits", "42"));
    // The next three calls change other values. If any of them lost the quotes around Digits or
    // HandWritten, those would turn into numbers.
    ASSERT_TRUE(store.writeInt(kCommonKey, "Count", 3));
    ASSERT_TRUE(store.writeString(kCommonKey, "Name", "plain"));
    ASSERT_TRUE(store.removeValue(kCommonKey, "Name"));
    for (const char* name : {"Digits", "HandWritten"}) {
        EXPECT_EQ(store.readInt(kCommonKey, name), std::nullopt) << name << "\n" << fileText(path);
    }
    EXPECT_EQ(store.readString(kCommonKey, "Digits"), "42");
    EXPECT_EQ(store.readString(kCommonKey, "HandWritten"), "-12");
    EXPECT_EQ(store.readInt(kCommonKey, "Count"), 3);
    // Checks the file itself, as the quotes are what a later reader has to go by.
    EXPECT_NE(fileText(path).find("\"42\""), std::string::npos) << fileText(path);

    // A number written over a text is a number again, and a text over a number a text.
    ASSERT_TRUE(store.writeInt(kCommonKey, "digits", 5));
    // The latest write decides the type, even when the name is spelled in another case: Count goes
    // from the number 3 to the text "3".
    ASSERT_TRUE(store.writeString(kCommonKey, "count", "3"));
    EXPECT_EQ(store.readInt(kCommonKey, "Digits"), 5) << fileText(path);
    EXPECT_EQ(store.readInt(kCommonKey, "Count"), std::nullopt) << fileText(path);
    EXPECT_EQ(store.readString(kCommonKey, "Count"), "3");
}

// The order of choice is the deployment's configured path, then an absolute XDG_CONFIG_HOME, then
// .config under HOME.
TEST(RegistryStore, FileComesFromTheDeploymentElseTheUserConfigFolder) {
    QTemporaryDir folder;
    const QString configHome = folder.filePath("config");
    const QString home = folder.filePath("home");
    // Points HOME into the temporary folder for the whole test, so the fallback path does not lead
    // to the real user's settings.
    ScopedEnvironment homeVariable("HOME", home.toUtf8().constData());
    {
        // Names no registry file, so the default applies. The block ends this deployment before
        // the configured one below is made.
        test::TestDeployment deployment;
        {
            ScopedEnvironment xdg("XDG_CONFIG_HOME", configHome.toUtf8().constData());
            EXPECT_EQ(RegistryStore::defaultFilePath(), (configHome + "/pellora/registry.ini").toStdString());
        }
        {
            ScopedEnvironment xdg("XDG_CONFIG_HOME", nullptr);
            EXPECT_EQ(RegistryStore::defaultFilePath(),
                      (home + "/.config/pellora/registry.ini").toStdString());
        }
        {
            // A relative path is ignored as if the variable were unset, so the result does not
            // depend on the working directory.
            ScopedEnvironment xdg("XDG_CONFIG_HOME", "relative/config");
            EXPECT_EQ(RegistryStore::defaultFilePath(),
                      (home + "/.config/pellora/registry.ini").toStdString());
        }
    }
    const std::string configured = folder.filePath("configured.ini").toStdString();
    test::TestDeployment deployment({{"platform/registry_file", configured}});
    ScopedEnvironment xdg("XDG_CONFIG_HOME", configHome.toUtf8().constData());
    EXPECT_EQ(RegistryStore::defaultFilePath(), configured);
    // The free functions take no path. Reading through a store opened on the configured file shows
    // that the write landed there.
    ASSERT_TRUE(writeRegistryInt(kCommonKey, "disablepellorahook", 1));
    EXPECT_EQ(RegistryStore(configured).readInt(kCommonKey, "disablepellorahook"), 1);
    EXPECT_EQ(readRegistryInt(kCommonKey, "disablepellorahook"), 1);
    // The test itself never creates this folder, so finding it would mean something wrote there.
    EXPECT_FALSE(QDir(configHome).exists()) << "nothing was written to the default place";
}

}  // namespace
}  // namespace pellora
