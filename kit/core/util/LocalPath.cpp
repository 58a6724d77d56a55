#include "core/util/LocalPath.h"

#include "core/util/StdioFile.h"
#include "core/util/TextUtil.h"

#include <QFileInfo>

#include <cstdio>

namespace pellora {

namespace {

constexpr int kCopyBlockSize = 4096;

QString absoluteOf(const std::string& utf8Path) {
    if (utf8Path.empty()) {
        return QString();
    }
    return QFileInfo(QString::fromStdString(utf8Path)).absoluteFilePath();
}

bool copyFile(const std::string& sourceUtf8, const std::string& targetUtf8) {
    StdioFile source(sourceUtf8);
    if (!source.open(kFileModeRead)) {
        return false;
    }
    StdioFile target(targetUtf8);
    if (!target.open(kFileModeWrite)) {
        return false;
    }
    char block[kCopyBlockSize];
    bool complete = true;
    int n = 0;
    while ((n = source.read(block, kCopyBlockSize)) > 0) {
        if (target.write(block, n) != n) {
            complete = false;
            break;
        }
    }
    // A read error also ends the loop: that copy is not complete either.
    if (std::ferror(source.getFile()) != 0) {
        complete = false;
    }
    // Buffered bytes reach the file only at close.
    if (target.close() != 0) {
        complete = false;
    }
    return complete;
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
    return copyFile(utf8_, target.utf8_);
}

}  // namespace pellora
