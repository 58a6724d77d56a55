#include "core/util/LocalPath.h"

#include "core/util/TextUtil.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace pellora {

namespace {

constexpr size_t kCopyBlockSize = 64 * 1024;
// Names tried for the copy beside the target before giving up.
constexpr int kCopyNameAttempts = 100;

QString absoluteOf(const std::string& utf8Path) {
    if (utf8Path.empty()) {
        return QString();
    }
    return QFileInfo(QString::fromStdString(utf8Path)).absoluteFilePath();
}

// A new file beside target for the copy: in the target's folder, so that renaming it over the
// target never has to copy again. -1 when none can be made.
int createBeside(const std::string& target, std::string& created) {
    for (int attempt = 0; attempt < kCopyNameAttempts; ++attempt) {
        created = target + ".copy-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

bool writeAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t written = ::write(fd, data, n);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        n -= static_cast<size_t>(written);
    }
    return true;
}

bool copyAll(int from, int to) {
    std::vector<char> block(kCopyBlockSize);
    for (;;) {
        const ssize_t n = ::read(from, block.data(), block.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        if (!writeAll(to, block.data(), static_cast<size_t>(n))) {
            return false;
        }
    }
}

// Copies source to a new file beside target and renames that over target, so the target holds
// either what it held before or the whole copy: never a copy cut short, as a full disk would leave
// it when written in place. The source stays.
bool copyOver(const std::string& source, const std::string& target) {
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        return false;
    }
    std::string copy;
    const int to = createBeside(target, copy);
    if (to < 0) {
        ::close(from);
        return false;
    }
    // A full disk may only show when the written blocks reach it.
    bool complete = copyAll(from, to) && ::fsync(to) == 0;
    complete = ::close(to) == 0 && complete;
    ::close(from);
    if (complete && std::rename(copy.c_str(), target.c_str()) == 0) {
        return true;
    }
    std::remove(copy.c_str());
    return false;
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
    return !from.empty() && !to.empty() && copyOver(from, to);
}

}  // namespace pellora
