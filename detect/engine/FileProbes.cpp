/*
 * Answers yes-or-no questions about folders and files by trying them on the file system, where an
 * empty path or a failed step counts as no. Folder writability is proved by making and removing a
 * temporary file, while a file's availability is judged from its permissions and from the locks
 * others hold, without writing to it.
 */
#include "engine/FileProbes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pellora::detect {

namespace {

// Two kinds of lock are tried, since on Linux flock() locks and record locks do not see each other
// on local files. A flock() failure other than a conflict counts as not locked.
bool isLockedByOthers(int fd) {
    if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK;
    }
    flock(fd, LOCK_UN);
    // A record lock for writing anywhere in the file, by another process or open file.
    struct flock probe {};
    // A read lock conflicts only with write locks, and start 0 with length 0 spans the whole file.
    // The call only asks: it sets l_type to F_UNLCK when nothing conflicts.
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace

bool FileProbes::dirExists(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

bool FileProbes::dirReadable(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isReadable();
}

bool FileProbes::dirWritable(const QString& folder) {
    if (folder.isEmpty()) {
        return false;
    }
    QTemporaryFile probe(QDir(folder).filePath("tempFileToCheckWritable.XXXXXX.txt"));
    // Removal is done by hand below because its success is part of the answer.
    probe.setAutoRemove(false);
    if (!probe.open()) {
        return false;
    }
    probe.close();
    return QFile::remove(probe.fileName());
}

bool FileProbes::dirUsable(const QString& folder) {
    return dirExists(folder) && dirReadable(folder) && dirWritable(folder);
}

bool FileProbes::fileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool FileProbes::fileOpenableReadWrite(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isWritable()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::ExistingOnly)) {
        return false;
    }
    return !isLockedByOthers(file.handle());
}

QString FileProbes::readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

bool FileProbes::removeFile(const QString& path) {
    return QFile::remove(path);
}

}  // namespace pellora::detect
