/*
 * Builds a throwaway office installation in a temporary folder, changes one thing about it and
 * compares the complete report of the environment check with the expected lines. The constructor
 * of Installation lays down a healthy registry, folders, launchers and cache files; a case edits
 * these, and run() then reads the same objects, so a change has to come before run(). Further
 * tests show that the folder probes leave the user's files alone, how the outcome of the cloud
 * service start is worded, and how the parent of the install folder is cut from the registry
 * value.
 */
#include "engine/OfficeEnvironmentCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QSettings>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <functional>

#include "DetectTestSupport.h"
#include "engine/AccountCacheFiles.h"
#include "engine/OfficeRegistry.h"
#include "platform/RegistryStore.h"
#include "platform/UserFolders.h"

namespace pellora::detect {
namespace {

// Both launchers carry this signer name in a healthy installation. The second accepted spelling
// set up below differs from it by a space and the final dot.
const char kMaker[] = "Pellora Example Software Co.,Ltd.";
// Base64 texts with every character that is special in an ini file's group names.
const char kSyncGroup[] = "c3luYy9ncm91cA+/x==";
const char kTokenGroup[] = "dG9rZW4vZ3JvdXA/+y=";
// Serves twice: as the value that makes tokenTable.ini match the settings, and as the text that
// must not turn up in a report.
const char kIdentifier[] = "aWRlbnRpZmllcg==";

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// An office suite installed for one user, complete and healthy until a case changes it.
class Installation {
public:
    Installation() {
        // A default-constructed environment is empty, so UserFolders is handed these three
        // variables and none of the real user's.
        QProcessEnvironment environment;
        environment.insert("APPDATA", path("config"));
        environment.insert("LOCALAPPDATA", path("data"));
        environment.insert("HOME", path("home"));
        folders = std::make_unique<UserFolders>(environment);
        registry = std::make_unique<RegistryStore>(path("registry.ini"));
        settings.signer.acceptedNames = QStringList{kMaker, "Pellora Example Software Co., Ltd"};
        // The same constants are written into the ini files below. Changing one side alone makes
        // the cache part fail, as the case "identifier differs" shows.
        settings.accountCache = {kSyncGroup, kTokenGroup, kIdentifier};

        registry->writeString(OfficeRegistry::kCommonKey, "InstallRoot", installRoot());
        registry->writeString(OfficeRegistry::kCommonKey, "Version", "6.0.1");
        QDir().mkpath(path("data/Trevassa/Jov Cloud Files/userdata/dovi/filecache"));
        // This also creates office/, the parent of the install root, where the launchers are
        // written next.
        QDir().mkpath(installRoot() + "/suite6");
        test::writeFile(installRoot() + "/suite6/tdoviaccountsdk.dll", "library");
        for (const char* launcher : {"ubrlaunch.exe", "jovcloudsvr.exe"}) {
            test::writeFile(path("office/") + launcher, "program");
            // The files hold plain text; their signatures exist only in the fake signer, which is
            // told them by path.
            signer.set(path("office/") + launcher, kMaker);
        }
        QDir().mkpath(cacheFolder());
        writeIni("accountSyncInfo.ini", kSyncGroup, "VXNlcklk", "MTIzNA==");
        writeIni("accountTable.ini", "table", "rows", "1");
        writeIni("tokenTable.ini", kTokenGroup, "IdentifierKey", kIdentifier);
    }
    // Closing the descriptor also gives up the lock. Zero is a valid descriptor, so -1 stands for
    // no lock taken.
    ~Installation() {
        if (lockFd >= 0) {
            close(lockFd);
        }
    }

    QString path(const QString& relative) const { return folder_.filePath(relative); }
    QString installRoot() const { return path("office/office6"); }
    QString cacheFolder() const { return path("config/trevassa/taccountsdk"); }
    // Adds to a file that already exists: a second call with the same group and key replaces the
    // value and keeps the rest.
    void writeIni(const QString& file, const QString& group, const QString& key, const QString& value) const {
        // QSettings writes its changes when it is destroyed at the end of this call, so the file
        // is on disk before the check runs. It also takes a slash in the group name as a
        // separator, so these groups are not laid out as one plain header.
        QSettings ini(QDir(cacheFolder()).filePath(file), QSettings::IniFormat);
        ini.setValue(group + "/" + key, value);
    }
    // Plays the other program that holds a cache file. A flock lock belongs to the open file
    // description, so it conflicts with a separate open even within this process. The descriptor
    // has to stay open until the check has run, and as one is kept, a case locks one file. The
    // file must exist, since this open does not create it.
    void lock(const QString& file) {
        lockFd =
            open(QFile::encodeName(QDir(cacheFolder()).filePath(file)).constData(), O_RDONLY | O_CLOEXEC);
        flock(lockFd, LOCK_EX);
    }

    // Makes a new check for each call from the current registry, folders, signer and settings.
    StepReport run() const {
        return OfficeEnvironmentCheck(*registry, *folders, signer, settings).detectJovEnvironment();
    }

    std::unique_ptr<UserFolders> folders;
    std::unique_ptr<RegistryStore> registry;
    test::FakeSigner signer;
    DetectSettings settings;
    int lockFd = -1;

private:
    // Although declared last, the folder exists before the constructor's body runs, so path()
    // works there. An initializer of an earlier member could not call it.
    QTemporaryDir folder_;
};

// The expected pieces of a report, joined by the cases in the order proxy, registry, folders,
// cache. A failed part starts with its send_ entry, followed by the text.
const QStringList kProxyFine = {u("未设置升级代理")};
const QStringList kRegistryFine = {u("注册表正常")};
const QStringList kFoldersFine = {u("安装目录完整")};
const QStringList kFoldersBroken = {"send_install_folder_detect_failed", u("安装目录不完整")};
const QStringList kCacheFine = {u("未发现缓存文件缺失或者被加密")};
// Expected when accountTable.ini or the whole cache folder is gone.
const QStringList kCacheMissing = {"send_encrypt_detect_failed",
                                   u("发现缓存文件缺失, 可能未登录过jov或有加密软件正在运行")};
const QStringList kCacheHeld = {"send_encrypt_detect_failed",
                                u("发现缓存文件缺失或者被加密,可能有加密软件正在运行")};

// Each case compares the full report, so a change to one part also proves that the other parts
// keep their lines. Some changes reach further: without a version the registry part fails twice
// and the folder part fails with it.
TEST(OfficeEnvironmentCheck, ReportsEachPartOfTheInstallationInOrder) {
    const QString kCommon = OfficeRegistry::kCommonKey;
    const QString kProxy = OfficeRegistry::kProxyInfoKey;
    const struct {
        const char* name;
        std::function<void(Installation&)> change;
        QStringList report;
    } cases[] = {
        {"healthy", [](Installation&) {}, kProxyFine + kRegistryFine + kFoldersFine + kCacheFine},
        {"update proxy set",
         [&](Installation& i) {
             // The failure needs both values: type 2 with an address. Type 2 without an address,
             // or type 1 with one, is reported as no proxy in the next two cases.
             i.registry->writeString(kProxy, "proxytype", "2");
             i.registry->writeString(kProxy, "proxyaddr", "192.0.2.1:8080");
         },
         QStringList{"send_update_proxy_detect_failed", u("设置了升级代理")} + kRegistryFine + kFoldersFine +
             kCacheFine},
        {"update proxy type without address",
         [&](Installation& i) { i.registry->writeString(kProxy, "proxytype", "2"); },
         kProxyFine + kRegistryFine + kFoldersFine + kCacheFine},
        {"update proxy of another type",
         [&](Installation& i) {
             i.registry->writeString(kProxy, "proxytype", "1");
             i.registry->writeString(kProxy, "proxyaddr", "192.0.2.1:8080");
         },
         kProxyFine + kRegistryFine + kFoldersFine + kCacheFine},
        {"no version", [&](Installation& i) { i.registry->removeValue(kCommon, "Version"); },
         kProxyFine +
             QStringList{"send_regedit_detect_failed", u("注册表异常，jov安装部分组件损坏"),
                         "send_regedit_detect_failed", u("注册表下的安装目录的父目录为空")} +
             kFoldersBroken + kCacheFine},
        {"install folder's parent missing",
         [&](Installation& i) { i.registry->writeString(kCommon, "InstallRoot", i.path("gone/office6")); },
         kProxyFine + kRegistryFine +
             QStringList{"send_regedit_detect_failed", u("注册表下的安装目录的父目录不存在")} +
             kFoldersBroken + kCacheFine},
        {"launcher of another signer",
         [](Installation& i) { i.signer.set(i.path("office/jovcloudsvr.exe"), "Dovi Other Works Ltd."); },
         kProxyFine + kRegistryFine + kFoldersBroken + kCacheFine},
        {"launcher without signature", [](Installation& i) { i.signer = test::FakeSigner(); },
         kProxyFine + kRegistryFine + kFoldersBroken + kCacheFine},
        {"launcher signed with the other accepted name",
         [](Installation& i) {
             // The other launcher keeps the first name, so the two need not be signed with the
             // same accepted spelling.
             i.signer.set(i.path("office/ubrlaunch.exe"), "Pellora Example Software Co., Ltd");
         },
         kProxyFine + kRegistryFine + kFoldersFine + kCacheFine},
        {"launcher name differs by case only",
         [](Installation& i) {
             // Signer names are compared with case: the same letters in lower case are not
             // accepted.
             i.signer.set(i.path("office/ubrlaunch.exe"), "pellora example software co.,ltd.");
         },
         kProxyFine + kRegistryFine + kFoldersBroken + kCacheFine},
        {"launchers missing",
         [](Installation& i) {
             // Absent launchers leave the folder part healthy, whereas a launcher that is present
             // but has no signature breaks it.
             QFile::remove(i.path("office/ubrlaunch.exe"));
             QFile::remove(i.path("office/jovcloudsvr.exe"));
         },
         kProxyFine + kRegistryFine + kFoldersFine + kCacheFine},
        {"account library file missing",
         [](Installation& i) { QFile::remove(i.installRoot() + "/suite6/tdoviaccountsdk.dll"); },
         kProxyFine + kRegistryFine + kFoldersBroken + kCacheFine},
        {"file cache folder missing",
         [](Installation& i) {
             QDir(i.path("data/Trevassa/Jov Cloud Files/userdata/dovi/filecache")).removeRecursively();
         },
         kProxyFine + kRegistryFine + kFoldersBroken + kCacheFine},
        {"account library folder missing", [](Installation& i) { QDir(i.cacheFolder()).removeRecursively(); },
         kProxyFine + kRegistryFine + kFoldersBroken + kCacheMissing},
        {"table file missing", [](Installation& i) { QFile::remove(i.cacheFolder() + "/accountTable.ini"); },
         kProxyFine + kRegistryFine + kFoldersFine + kCacheMissing},
        {"token file missing", [](Installation& i) { QFile::remove(i.cacheFolder() + "/tokenTable.ini"); },
         kProxyFine + kRegistryFine + kFoldersFine + kCacheHeld},
        {"identifier differs",
         [](Installation& i) { i.writeIni("tokenTable.ini", kTokenGroup, "IdentifierKey", "b3RoZXI="); },
         kProxyFine + kRegistryFine + kFoldersFine + kCacheHeld},
        {"identifier in another group",
         [](Installation& i) {
             // The value is right but stands in the wrong group, so finding the key anywhere in
             // the file is not enough.
             test::writeFile(i.cacheFolder() + "/tokenTable.ini",
                             "[other]\nIdentifierKey=aWRlbnRpZmllcg==\n");
         },
         kProxyFine + kRegistryFine + kFoldersFine + kCacheHeld},
        {"sync info as another program writes it",
         [](Installation& i) {
             // Here the group name stands unescaped in its header, slash and plus sign included,
             // and the lines end in CRLF. QSettings lays the same group out differently in the
             // constructor; both forms have to give the healthy report.
             test::writeFile(i.cacheFolder() + "/accountSyncInfo.ini",
                             "[c3luYy9ncm91cA+/x==]\r\nVXNlcklk=MTIzNA==\r\n");
         },
         kProxyFine + kRegistryFine + kFoldersFine + kCacheFine},
        {"user id missing",
         [](Installation& i) { test::writeFile(i.cacheFolder() + "/accountSyncInfo.ini", "[x]\ny=1\n"); },
         kProxyFine + kRegistryFine + kFoldersFine + kCacheHeld},
        {"table held by another program", [](Installation& i) { i.lock("accountTable.ini"); },
         kProxyFine + kRegistryFine + kFoldersFine + kCacheHeld},
        {"sync info held by another program", [](Installation& i) { i.lock("accountSyncInfo.ini"); },
         kProxyFine + kRegistryFine + kFoldersFine + kCacheHeld},
    };
    for (const auto& c : cases) {
        // A new installation for each case, in its own temporary folder, keeps one case's damage
        // out of the next.
        Installation installation;
        c.change(installation);
        const StepReport report = installation.run();
        EXPECT_EQ(report.describe(), c.report) << c.name;
        // Nothing of the account cache is ever written to the log.
        EXPECT_FALSE(report.describe().join('|').contains(kIdentifier)) << c.name;
    }
}

// The folder probes make a file of their own; a user's file or link of the name a fixed probe
// would use is neither truncated, followed nor removed, and a missing cache file is not made.
TEST(OfficeEnvironmentCheck, TouchesNoFileOfTheUser) {
    Installation installation;
    const QString dovi = installation.path("data/Trevassa/Jov Cloud Files/userdata/dovi");
    const QString outside = installation.path("home/precious.txt");
    // The constructor only names the home folder in the environment and does not create it.
    QDir().mkpath(installation.path("home"));
    ASSERT_TRUE(test::writeFile(dovi + "/tempFileToCheckWritable.txt", "user data"));
    ASSERT_TRUE(test::writeFile(outside, "keep me"));
    // A probe that opened this fixed name for writing would go through the link and change
    // precious.txt.
    ASSERT_TRUE(QFile::link(outside, dovi + "/filecache/tempFileToCheckWritable.txt"));
    // With the file gone, reading the token must not bring an empty one into being.
    QFile::remove(installation.cacheFolder() + "/tokenTable.ini");

    const StepReport report = installation.run();
    // The folder part still passes, so names that are already taken do not make the probing fail.
    EXPECT_TRUE(report.lines().contains(u("安装目录完整")));
    EXPECT_EQ(test::readFile(dovi + "/tempFileToCheckWritable.txt"), "user data");
    EXPECT_EQ(test::readFile(outside), "keep me");
    // Asks about the link itself, not its target: a probe that had replaced it with a plain file
    // would show here.
    EXPECT_TRUE(QFileInfo(dovi + "/filecache/tempFileToCheckWritable.txt").isSymLink());
    EXPECT_FALSE(QFile::exists(installation.cacheFolder() + "/tokenTable.ini"));
    // Hidden and system entries are included so that a leftover with a leading dot or a dangling
    // link is listed too.
    QDirIterator files(installation.path(""), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    QStringList probes;
    while (files.hasNext()) {
        const QString file = files.next();
        // The file and the link placed above end in the fixed .txt name and are passed over. Any
        // other ending after the dot, such as tempFileToCheckWritable.Ab12, counts as a probe left
        // behind.
        if (file.contains("tempFileToCheckWritable.") && !file.endsWith("/tempFileToCheckWritable.txt")) {
            probes << file;
        }
    }
    EXPECT_TRUE(probes.isEmpty()) << probes.join(' ').toStdString();
}

// The outcome of the start is passed in as a flag, so the wording is tested without starting a
// process.
TEST(OfficeEnvironmentCheck, CloudServiceStartEndsTheStep) {
    EXPECT_EQ(OfficeEnvironmentCheck::cloudServiceReport(true).describe(),
              QStringList{u("云服务进程可以正常启动")});
    EXPECT_EQ(OfficeEnvironmentCheck::cloudServiceReport(false).describe(),
              QStringList({"send_cloud_service_process_detect_failed", u("云服务进程不能正常启动")}));
}

// The value is normalised before it is cut, so that "//", "." and ".." name what they mean.
TEST(OfficeRegistry, InstallFolderParentIsCutAtTheLastSlash) {
    QTemporaryDir folder;
    RegistryStore store(folder.filePath("registry.ini"));
    const OfficeRegistry registry(store);
    // For example "/opt/jov/bin/../office6" becomes "/opt/jov/office6" and is cut to "/opt/jov".
    // "/tmp/../jov" becomes "/jov", whose last slash is its first character, so nothing is left.
    // "office6" has no slash and stays whole, and an empty version gives an empty parent whatever
    // the root is.
    const struct {
        QString root;
        QString version;
        QString parent;
    } cases[] = {
        {"/opt/jov/office6", "6", "/opt/jov"},
        {"/opt/jov/office6/", "6", "/opt/jov"},
        {"/opt/./jov//office6", "6", "/opt/jov"},
        {"/opt/jov/bin/../office6", "6", "/opt/jov"},
        {"/tmp/../jov", "6", ""},
        {"//jov", "6", ""},
        {"office6", "6", "office6"},
        {"office/../office6", "6", "office6"},
        {"/opt/jov/office6", "", ""},
        {"", "6", ""},
    };
    for (const auto& c : cases) {
        // The registry object was made once, before these writes, so installRootParent() has to
        // read the store at each call.
        store.writeString(OfficeRegistry::kCommonKey, "InstallRoot", c.root);
        store.writeString(OfficeRegistry::kCommonKey, "Version", c.version);
        EXPECT_EQ(registry.installRootParent(), c.parent) << c.root.toStdString();
    }
}

}  // namespace
}  // namespace pellora::detect
