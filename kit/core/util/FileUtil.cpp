#include "core/util/FileUtil.h"

#include "core/util/TextUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace pellora {

namespace {

constexpr int kWriteAttempts = 20;
constexpr std::chrono::milliseconds kWriteRetryPause{10};
constexpr int kDefaultBlockSize = 4096;
// How often a stoppable read asks whether to stop: seldom enough to cost nothing beside the reads,
// often enough that a stop is seen at once.
constexpr int64_t kStopQueryBytes = 1024 * 1024;
constexpr int64_t kCopyBlockSize = 64 * 1024;
// Names tried for a copy beside its target before giving up.
constexpr int kCopyNameAttempts = 100;

bool isDirectoryLocal(const std::string& localPath) {
    struct stat info {};
    return stat(localPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A new file beside target for a copy: in the target's folder, so that renaming it over the
// target never has to copy again. -1 when none can be made.
int createBeside(const std::string& target, std::string& created) {
    for (int attempt = 0; attempt < kCopyNameAttempts; ++attempt) {
        created = target + ".copy-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        // Readable by its owner alone while it fills: a target that others may not read must not
        // have its new bytes shown to them, and a descriptor opened meanwhile would outlive a
        // later narrowing.
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Exactly length bytes from the start of from, whatever from's position: fewer (the file shrank)
// fail, and more are never read.
bool copyRange(int from, int64_t length, int to) {
    std::vector<char> block(kCopyBlockSize);
    for (int64_t done = 0; done < length;) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(length - done, kCopyBlockSize));
        const ssize_t n = ::pread(from, block.data(), want, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || !writeDescriptor(to, block.data(), static_cast<size_t>(n))) {
            return false;
        }
        done += n;
    }
    return true;
}

}  // namespace

int64_t getFileSize(const LocalPath& path) {
    return getFileSize(path.getUtf8());
}

int64_t getFileSize(const std::string& path) {
    StdioFile file(path);
    if (!file.open(kFileModeRead)) {
        return 0;
    }
    return file.size();
}

bool getFileStamp(const std::string& path, int64_t& size, int64_t& modifiedNs) {
    struct stat info {};
    if (::stat(LocalPath(path).getLocal8Bit().c_str(), &info) != 0) {
        return false;
    }
    size = static_cast<int64_t>(info.st_size);
    modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

int writeWithRetry(StdioFile& file, const char* data, int n) {
    int written = file.write(data, n);
    for (int attempt = 1; written == 0 && n > 0 && attempt < kWriteAttempts; ++attempt) {
        written = file.write(data, n);
        if (written == 0) {
            std::this_thread::sleep_for(kWriteRetryPause);
        }
    }
    return written;
}

int writeFile(const std::string& path, const char* data, int n, FileOpenMode mode) {
    StdioFile file(path);
    if (!file.open(mode)) {
        return 0;
    }
    const int written = file.write(data, n);
    // Bytes still buffered when the flush at close fails never reached the file.
    if (file.close() != 0) {
        return 0;
    }
    return written;
}

int writeFileWithRetry(const std::string& path, const char* data, int n, FileOpenMode mode) {
    int written = writeFile(path, data, n, mode);
    for (int retry = 0; written == 0 && n > 0 && retry < kWriteAttempts; ++retry) {
        written = writeFile(path, data, n, mode);
        if (written == 0) {
            std::this_thread::sleep_for(kWriteRetryPause);
        }
    }
    return written;
}

int writeFileWithRetry(const std::string& path, const std::string& data, FileOpenMode mode) {
    return writeFileWithRetry(path, data.data(), static_cast<int>(data.size()), mode);
}

bool makePath(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    return QDir().mkpath(QFileInfo(QString::fromStdString(folder)).absoluteFilePath());
}

bool makeOwnerOnlyPath(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    const QString path = QDir::cleanPath(QFileInfo(QString::fromStdString(folder)).absoluteFilePath());
    const QByteArray local = QFile::encodeName(path);
    // Made with the final permissions, so nothing can be put in it meanwhile.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    if (mkdir(local.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        return false;
    }
    return chmod(local.constData(), S_IRWXU) == 0;
}

bool fileExists(const std::string& localPath) {
    struct stat info {};
    return stat(localPath.c_str(), &info) == 0;
}

bool isDirectory(const std::string& path) {
    return isDirectoryLocal(utf8ToLocal8Bit(path));
}

bool isDirectory(const std::wstring& path) {
    const QByteArray local = QString::fromStdWString(path).toLocal8Bit();
    return isDirectoryLocal(std::string(local.constData(), static_cast<size_t>(local.size())));
}

bool readFileInChunks(const std::string& path, int blockSize, const ChunkCallback& callback, void* context) {
    return readFileInChunks(path, blockSize, callback, context, StopQuery());
}

bool readFileInChunks(const std::string& path, int blockSize, const ChunkCallback& callback, void* context,
                      const StopQuery& stop) {
    if (!callback) {
        throw std::bad_function_call();
    }
    StdioFile file(path);
    if (!file.open(kFileModeRead)) {
        return false;
    }
    // Read past the stream's buffer: the stream is only the regular-file check of the open.
    return readDescriptorInChunks(fileno(file.getFile()), blockSize, callback, context, stop);
}

bool readDescriptorInChunks(int fd, int blockSize, const ChunkCallback& callback, void* context,
                            const StopQuery& stop) {
    if (!callback) {
        throw std::bad_function_call();
    }
    std::vector<char> block(blockSize > 0 ? static_cast<size_t>(blockSize) : 0);
    int64_t sinceAsked = kStopQueryBytes;
    for (;;) {
        if (stop && sinceAsked >= kStopQueryBytes) {
            if (stop()) {
                return false;
            }
            sinceAsked = 0;
        }
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A failed read must not pass for the end of the file (a digest of half a file).
        if (n <= 0) {
            return n == 0;
        }
        callback(context, block.data(), static_cast<int>(n));
        sinceAsked += n;
    }
}

bool readFileInChunks(const std::string& path, const ChunkCallback& callback, void* context) {
    return readFileInChunks(path, kDefaultBlockSize, callback, context);
}

bool removeFilesAndDir(int folder, const std::string& path, const std::string& suffix) {
    // The listing takes a descriptor of its own over; the names are removed through the one held.
    const int listed = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (dir == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        return false;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const size_t dot = name.rfind('.');
        struct stat info {};
        if (dot != std::string::npos && name.compare(dot + 1, std::string::npos, suffix) == 0 &&
            ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode)) {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
    ::closedir(dir);
    return removeFolderIfStill(folder, path);
}

bool removeFolderIfStill(int folder, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return !path.empty() && ::fstat(folder, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           S_ISDIR(named.st_mode) && named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
           ::rmdir(path.c_str()) == 0;
}

bool writeDescriptor(int fd, const char* data, size_t n) {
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

mode_t newFileMode() {
    // The umask cannot be read without setting it, which would race with other threads making
    // files; the kernel shows it here. Where it does not, new files are the owner's alone.
    mode_t umask = S_IRWXG | S_IRWXO;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::strncmp(line, "Umask:", 6) == 0) {
                umask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8)) & 0777;
                break;
            }
        }
        std::fclose(status);
    }
    return 0666 & ~umask;
}

bool replaceWithCopy(int from, int64_t length, const std::string& target, int mode) {
    std::string copy;
    const int to = createBeside(target, copy);
    if (to < 0) {
        return false;
    }
    // A full disk may only show when the written blocks reach it. The copy is widened to its mode
    // only then; a file system that keeps no modes leaves it as it shows it.
    bool complete = copyRange(from, length, to) && ::fsync(to) == 0;
    if (complete) {
        ::fchmod(to, mode < 0 ? newFileMode() : static_cast<mode_t>(mode));
    }
    complete = ::close(to) == 0 && complete;
    if (complete && std::rename(copy.c_str(), target.c_str()) == 0) {
        return true;
    }
    std::remove(copy.c_str());
    return false;
}

bool joinPath(const std::string& folder, const std::string& name, std::string& out) {
    out = folder + name;
    return true;
}

bool getTempFolder(std::string& out) {
    for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            out += value;
            return true;
        }
    }
    out += "/tmp";
    return true;
}

bool getTempFolderUtf8(std::string& out) {
    std::string local;
    if (!getTempFolder(local)) {
        return false;
    }
    out += local8BitToUtf8(local);
    return true;
}

}  // namespace pellora
