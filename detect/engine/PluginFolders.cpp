/*
 * Deletes the sub-folders of a plug-in pool whose names match fixed patterns. cleanPluginFolders()
 * resolves the pool and the data folder to canonical paths, requires the one inside the other,
 * then calls the wait and removeDirTree() for each match and stops at the first that stays. The
 * constructor turns a relative data folder into an empty one, and with that every clean-up is
 * refused.
 */
#include "engine/PluginFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace pellora::detect {

namespace {

// The canonical form of an existing folder; empty for anything else.
QString canonicalFolder(const QString& folder) {
    const QFileInfo info(folder);
    return QDir::isAbsolutePath(folder) && info.isDir() && !info.isSymLink() ? info.canonicalFilePath()
                                                                             : QString();
}

bool isInside(const QString& path, const QString& folder) {
    // The added slash keeps out siblings: /a/bc starts with /a/b but not with /a/b/. The folder
    // itself does not count as inside, and the root already ends in a slash.
    return !folder.isEmpty() && path.startsWith(folder == "/" ? folder : folder + "/");
}

}  // namespace

const QStringList& PluginFolders::nameFilters() {
    static const QStringList filters = {"dovi_*", "tdoviaccountsdk_*", "jovcloudsvrimp_*", "trpt_*"};
    return filters;
}

PluginFolders::PluginFolders(const QString& dataFolder, Wait wait)
    : dataFolder_(QDir::isAbsolutePath(dataFolder) ? QDir::cleanPath(dataFolder) : QString()),
      wait_(std::move(wait)) {}

QString PluginFolders::poolFolder() const {
    return dataFolder_.isEmpty() ? QString() : dataFolder_ + "/trevassa/jov/addons/pool/win-i386";
}

bool PluginFolders::cleanPluginFolders(const QString& folder, StepReport& report) const {
    const QString base = dataFolder_.isEmpty() ? QString() : QFileInfo(dataFolder_).canonicalFilePath();
    const QString pool = canonicalFolder(folder);
    // Both paths have their links resolved by now, so comparing their text compares the real
    // places.
    if (base.isEmpty() || pool.isEmpty() || !isInside(pool, base)) {
        return false;
    }
    // Folders only: a link in the pool is not one of its folders, whatever it points at.
    const QFileInfoList entries =
        QDir(pool).entryInfoList(nameFilters(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        const QString path = pool + "/" + entry.fileName();
        if (wait_) {
            wait_();
        }
        if (!removeDirTree(path) && QFileInfo::exists(path)) {
            report.line(QString::fromUtf8("删除云服务插件目录") + path + QString::fromUtf8("失败"));
            return false;
        }
    }
    return true;
}

bool PluginFolders::removeDirTree(const QString& folder) {
    if (folder.isEmpty()) {
        return false;
    }
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::error_code error;
    // remove_all never follows a link: a link inside goes, what it points at stays.
    std::filesystem::remove_all(path, error);
    std::error_code gone;
    // Success is judged by what is left, not by the error of remove_all. symlink_status looks at
    // the entry itself, so a link still there counts even when its target is missing.
    return !std::filesystem::exists(std::filesystem::symlink_status(path, gone));
}

}  // namespace pellora::detect
