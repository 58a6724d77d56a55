// The plug-in folders of the cloud service, deleted on a tree of the test's own: what matches
// goes, links are removed without being followed, and nothing outside the data folder is touched.
#include "engine/PluginFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "DetectTestSupport.h"

namespace pellora::detect {
namespace {

// Each test gets its own temporary folder, which goes away with the fixture. The wait handed to
// PluginFolders only counts its calls, so no test really waits and the number of waits can be
// checked.
class PluginTree : public testing::Test {
protected:
    QString path(const QString& relative) const { return folder.filePath(relative); }
    QString pool() const { return path("appdata/trevassa/jov/addons/pool/win-i386"); }
    // Creates missing parent folders first. A failed ASSERT leaves only this helper, so the
    // calling test would still run on.
    void makeFile(const QString& file) {
        QDir().mkpath(QFileInfo(file).path());
        ASSERT_TRUE(test::writeFile(file, "data"));
    }
    void link(const QString& target, const QString& at) { ASSERT_TRUE(QFile::link(target, at)); }
    // QDir::System is needed to list links whose target is gone, so a dangling link cannot go
    // unseen. Sorting by name gives a fixed order to compare with.
    QStringList poolEntries() const {
        return QDir(pool()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The callback holds the fixture's this pointer, so the returned object must not outlive the
    // test.
    PluginFolders plugins(const QString& dataFolder) {
        return PluginFolders(dataFolder, [this] { ++waits; });
    }

    QTemporaryDir folder;
    int waits = 0;
};

TEST_F(PluginTree, DeletesTheMatchingFoldersAndNothingElse) {
    makeFile(pool() + "/dovi_1/a.txt");
    makeFile(pool() + "/dovi_1/nested/b.txt");
    ASSERT_TRUE(QDir().mkpath(pool() + "/tdoviaccountsdk_2"));
    makeFile(pool() + "/trpt_4/file");
    // Upper case on purpose: names are matched without regard to case.
    makeFile(pool() + "/DOVI_5/c.txt");
    makeFile(pool() + "/keep_me/d.txt");
    // A plain file with a matching name: only folders are deleted, so it must stay.
    makeFile(pool() + "/dovi_file");
    // A link inside a matched folder, and a link named like one, both pointing outside.
    makeFile(path("outside/keep.txt"));
    makeFile(path("outside2/keep.txt"));
    ASSERT_TRUE(QDir().mkpath(pool() + "/jovcloudsvrimp_3"));
    // This link goes together with its folder; if it were followed, outside/keep.txt would be
    // deleted too.
    link(path("outside"), pool() + "/jovcloudsvrimp_3/link");
    // The name matches, but a link is not a folder here and is expected to stay in the pool.
    link(path("outside2"), pool() + "/trpt_link");

    test::writeFile(path("appdata/trevassa/jov/addons/pool/other.txt"), "sibling of the pool");
    StepReport report;
    EXPECT_TRUE(plugins(path("appdata")).cleanPluginFolders(pool(), report));
    EXPECT_TRUE(report.isEmpty());
    // The five are dovi_1, tdoviaccountsdk_2, trpt_4, DOVI_5 and jovcloudsvrimp_3; the file and
    // the link that stay cost no wait.
    EXPECT_EQ(waits, 5) << "one wait before each folder";
    EXPECT_EQ(poolEntries(), QStringList({"dovi_file", "keep_me", "trpt_link"}));
    EXPECT_EQ(test::readFile(path("outside/keep.txt")), "data");
    EXPECT_EQ(test::readFile(path("outside2/keep.txt")), "data");
    EXPECT_EQ(test::readFile(path("appdata/trevassa/jov/addons/pool/other.txt")), "sibling of the pool");
}

TEST_F(PluginTree, AnEmptiedPoolAndItsParentsStay) {
    makeFile(pool() + "/dovi_1/a.txt");
    StepReport report;
    EXPECT_TRUE(plugins(path("appdata")).cleanPluginFolders(pool(), report));
    // Deleting stops at the matching folders: a pool left empty is not removed in turn.
    EXPECT_TRUE(QFileInfo(pool()).isDir());
    EXPECT_TRUE(poolEntries().isEmpty());
}

TEST_F(PluginTree, RefusesAPoolOutsideTheDataFolder) {
    makeFile(path("elsewhere/trevassa/jov/addons/pool/win-i386/dovi_1/a.txt"));
    makeFile(path("real/trevassa/jov/addons/pool/win-i386/dovi_2/a.txt"));
    ASSERT_TRUE(QDir().mkpath(path("appdata")));
    // The data folder's sub-folder leads elsewhere.
    link(path("elsewhere/trevassa"), path("appdata/trevassa"));
    // In the first case the pool's path begins with the data folder as text, but the link leads it
    // to "elsewhere", so comparing the texts alone would let it through. The last case lies below
    // a valid data folder but does not exist.
    const struct {
        const char* name;
        QString dataFolder;
        QString folder;
    } cases[] = {
        {"pool behind a link", path("appdata"), pool()},
        {"relative data folder", "appdata", pool()},
        {"no data folder", "", pool()},
        {"folder outside the data folder", path("appdata"), path("real/trevassa/jov/addons/pool/win-i386")},
        {"missing folder", path("real"), path("real/none")},
    };
    for (const auto& c : cases) {
        StepReport report;
        EXPECT_FALSE(plugins(c.dataFolder).cleanPluginFolders(c.folder, report)) << c.name;
        EXPECT_TRUE(report.isEmpty()) << c.name;
    }
    // A refusal comes before the first wait, so nothing has been started when it returns.
    EXPECT_EQ(waits, 0);
    EXPECT_TRUE(QFileInfo::exists(path("elsewhere/trevassa/jov/addons/pool/win-i386/dovi_1/a.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("real/trevassa/jov/addons/pool/win-i386/dovi_2/a.txt")));
}

TEST_F(PluginTree, RemovingATreeLeavesWhatItsLinksPointAt) {
    makeFile(path("tree/a/b/c.txt"));
    makeFile(path("outside/keep.txt"));
    // One link to a folder and one to a file: both must vanish with the tree while their shared
    // target keeps its content.
    link(path("outside"), path("tree/a/link"));
    link(path("outside/keep.txt"), path("tree/file-link"));
    EXPECT_TRUE(PluginFolders::removeDirTree(path("tree")));
    EXPECT_FALSE(QFileInfo::exists(path("tree")));
    EXPECT_EQ(test::readFile(path("outside/keep.txt")), "data");
    // A tree that is not there counts as removed. An empty path is refused, which matters because
    // QDir takes an empty path as the current directory.
    EXPECT_TRUE(PluginFolders::removeDirTree(path("never-was")));
    EXPECT_FALSE(PluginFolders::removeDirTree(""));
}

TEST_F(PluginTree, PoolLiesBelowTheDataFolder) {
    // The trailing slash of the data folder is not doubled, and a relative data folder gives no
    // pool path at all.
    EXPECT_EQ(plugins("/home/u/.config/").poolFolder(), "/home/u/.config/trevassa/jov/addons/pool/win-i386");
    EXPECT_EQ(plugins("relative").poolFolder(), "");
}

}  // namespace
}  // namespace pellora::detect
