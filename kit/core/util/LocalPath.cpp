/*
 * Converts a path between encodings, makes it absolute on request and moves files. The stored
 * forms keep the path as given; each full-path call resolves a relative one anew against the
 * current folder, so its result can change when the process changes folder.
 */
#include "core/util/LocalPath.h"

#include "core/util/FileUtil.h"
#include "core/util/StdioFile.h"
#include "core/util/TextUtil.h"

#include <QFileInfo>

#include <cstdio>
#include <string>

namespace pellora {

namespace {

// Empty input stays empty, which renameTo relies on to refuse such a path.
QString absoluteOf(const std::string& utf8Path) {
    if (utf8Path.empty()) {
        return QString();
    }
    return QFileInfo(QString::fromStdString(utf8Path)).absoluteFilePath();
}

// Copies the regular file source over target; the source stays.
bool copyOver(const std::string& source, const std::string& target) {
    StdioFile from(source);
    if (!from.open(kFileModeRead)) {
        return false;
    }
    const int64_t length = from.size();
    // size() gives -1 when the length is unknown. The mode -1 gives the copy the permissions of a
    // new file, not those of source.
    return length >= 0 && replaceWithCopy(fileno(from.getFile()), length, target, -1);
}

}  // namespace

LocalPath::LocalPath(const std::string& utf8Path) : utf8_(utf8Path), local8Bit_(utf8ToLocal8Bit(utf8Path)) {}

std::string LocalPath::fullPath() const {
    const QByteArray local = absoluteOf(utf8_).toLocal8Bit();
    return std::string(local.constData(), static_cast<size_t>(local.size()));
}

std::wstring LocalPath::fullPathWide() const {
    return absoluteOf(utf8_).toStdWString();
}

std::string LocalPath::fullPathUtf8() const {
    return absoluteOf(utf8_).toStdString();
}

bool LocalPath::renameTo(const LocalPath& target) const {
    const std::string from = fullPath();
    const std::string to = target.fullPath();
    if (!from.empty() && !to.empty() && std::rename(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    // Reached for an empty path as well as for a failed rename, so both are tested again.
    return !from.empty() && !to.empty() && copyOver(from, to);
}

}  // namespace pellora
