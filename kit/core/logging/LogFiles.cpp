/*
 * Builds the path of the day's log file and prunes older files.
 */
#include "core/logging/LogFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ctime>
#include <mutex>

#include "core/util/Constants.h"
#include "core/util/FileUtil.h"
#include "core/util/MutexHolder.h"
#include "core/util/TimeUtil.h"

namespace pellora {

namespace {

MutexHolder cleanUpLock;

}  // namespace

std::string logFolderPath(const std::string& workFolder) {
    // An empty work folder gives "./pelloralog/"; "/data" and "/data/" both give
    // "/data/pelloralog/".
    std::string folder = workFolder.empty() ? std::string(".") : workFolder;
    if (folder.back() != kPathSeparator) {
        folder.push_back(kPathSeparator);
    }
    folder += "pelloralog";
    folder.push_back(kPathSeparator);
    // The logs hold request dumps: for the user's eyes only.
    makeOwnerOnlyPath(folder);
    return folder;
}

std::string logFilePath(const std::string& workFolder) {
    return logFolderPath(workFolder) + formatLocalDate(std::time(nullptr)) + kLogFileExtension;
}

void removeOldLogFiles(const std::string& folder) {
    try {
        std::lock_guard<MutexHolder> guard(cleanUpLock);
        const QDir dir(QString::fromStdString(folder));
        const QFileInfoList files =
            dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Time);  // newest first
        // The list is sorted newest first, so deletion starts at index 7: of ten files, those at
        // 7, 8 and 9 go, and with seven or fewer the loop does nothing. Hidden and system files
        // count too, whatever their extension.
        for (qsizetype i = kKeptLogFiles; i < files.size(); ++i) {
            QFile::remove(files[i].absoluteFilePath());
        }
    } catch (...) {
    }
}

}  // namespace pellora
