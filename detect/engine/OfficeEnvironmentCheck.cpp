/*
 * Inspects the office suite's installation and turns each finding into log lines and, for a
 * failure, an event in a StepReport. detectJovEnvironment() goes through the update proxy, the
 * install information, the folders and the account cache in that order. The folder checks return a
 * plain bool and share one verdict line, while checkInstallRoot() also writes its own reasons into
 * the report it is given.
 */
#include "engine/OfficeEnvironmentCheck.h"

#include <QDir>

#include "engine/AccountCacheFiles.h"
#include "engine/FileProbes.h"
#include "platform/UserFolders.h"

namespace pellora::detect {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace

// The folders are kept by reference, as OfficeRegistry keeps the store, so both must outlive this
// object.
OfficeEnvironmentCheck::OfficeEnvironmentCheck(const RegistryStore& registry, const UserFolders& folders,
                                               const IFileSigner& signer, const DetectSettings& settings)
    : registry_(registry),
      folders_(folders),
      signer_(signer, settings.signer.acceptedNames),
      accountCache_(settings.accountCache) {}

QString OfficeEnvironmentCheck::cloudFilesFolder() const {
    return folders_.localAppData() + "/Trevassa/Jov Cloud Files/userdata/dovi";
}

QString OfficeEnvironmentCheck::accountLibraryFolder() const {
    return folders_.appData() + "/trevassa/taccountsdk";
}

QString OfficeEnvironmentCheck::accountCacheFolder() const {
    return accountLibraryFolder() + "/";
}

bool OfficeEnvironmentCheck::checkCloudFilesFolder() const {
    return FileProbes::dirUsable(cloudFilesFolder()) &&
           FileProbes::dirUsable(cloudFilesFolder() + "/filecache");
}

bool OfficeEnvironmentCheck::checkAccountLibraryFolder() const {
    return FileProbes::dirUsable(accountLibraryFolder());
}

// Only the three findings about the registry value are written to the report. A launcher with
// another signer or a missing library just gives false, and the caller's line on the incomplete
// install folder is then the only trace.
bool OfficeEnvironmentCheck::checkInstallRoot(StepReport& report) const {
    const QString parent = registry_.installRootParent();
    // Empty without install information, but also for an install folder such as "/jov", whose
    // parent cuts to nothing.
    if (parent.isEmpty()) {
        report.event(DetectEvent::RegeditDetectFailed).line(text("注册表下的安装目录的父目录为空"));
        return false;
    }
    if (!FileProbes::dirExists(parent)) {
        report.event(DetectEvent::RegeditDetectFailed).line(text("注册表下的安装目录的父目录不存在"));
        return false;
    }
    // A launcher that is missing is no failure; one that is not the maker's is.
    const QFileInfoList launchers =
        QDir(parent).entryInfoList({"ubrlaunch.exe", "jovcloudsvr.exe"}, QDir::Files | QDir::NoDotAndDotDot);
    // The list holds only launchers that exist, so with neither present the loop checks nothing
    // and goes on.
    for (const QFileInfo& launcher : launchers) {
        if (!signer_.isSignedByMaker(launcher.absoluteFilePath())) {
            return false;
        }
    }
    const QString root = registry_.readInstallRoot();
    if (root.isEmpty()) {
        report.event(DetectEvent::RegeditDetectFailed).line(text("注册表下的安装目录为空"));
        return false;
    }
    // The library is looked for in the install folder itself, the launchers one level up: for
    // "/opt/suite/jov" that is /opt/suite/jov/suite6 and /opt/suite.
    return FileProbes::fileExists(root + "/suite6/tdoviaccountsdk.dll");
}

StepReport OfficeEnvironmentCheck::checkAccountCache() const {
    const AccountCacheFiles files(accountCacheFolder(), accountCache_);
    // Presence is settled first, so isEncrypted() is asked only about a complete set of files.
    if (!files.allPresent()) {
        return StepReport()
            .event(DetectEvent::EncryptDetectFailed)
            .line(text("发现缓存文件缺失, 可能未登录过jov或有加密软件正在运行"));
    }
    if (files.isEncrypted()) {
        return StepReport()
            .event(DetectEvent::EncryptDetectFailed)
            .line(text("发现缓存文件缺失或者被加密,可能有加密软件正在运行"));
    }
    return StepReport().line(text("未发现缓存文件缺失或者被加密"));
}

StepReport OfficeEnvironmentCheck::detectJovEnvironment() const {
    StepReport report;
    if (registry_.isUpdateProxySet()) {
        report.event(DetectEvent::UpdateProxyDetectFailed).line(text("设置了升级代理"));
    } else {
        report.line(text("未设置升级代理"));
    }
    // A failure here does not end the step. checkInstallRoot() may then report the same event
    // again, with its own line about the empty parent.
    if (registry_.hasInstallInfo()) {
        report.line(text("注册表正常"));
    } else {
        report.event(DetectEvent::RegeditDetectFailed).line(text("注册表异常，jov安装部分组件损坏"));
    }
    // The chain stops at the first failure: with an unusable cloud files folder checkInstallRoot()
    // does not run, and its lines and events are absent from the report.
    const bool complete = checkCloudFilesFolder() && checkAccountLibraryFolder() && checkInstallRoot(report);
    if (complete) {
        report.line(text("安装目录完整"));
    } else {
        report.event(DetectEvent::InstallFolderDetectFailed).line(text("安装目录不完整"));
    }
    // The account cache is checked whatever the earlier findings were.
    return report.append(checkAccountCache());
}

StepReport OfficeEnvironmentCheck::cloudServiceReport(bool started) {
    if (started) {
        return StepReport().line(text("云服务进程可以正常启动"));
    }
    return StepReport()
        .event(DetectEvent::CloudServiceProcessDetectFailed)
        .line(text("云服务进程不能正常启动"));
}

}  // namespace pellora::detect
