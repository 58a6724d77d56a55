#include "transfer/PartFile.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/logging/TaskLog.h"
#include "core/transport/NimbException.h"
#include "core/util/FileUtil.h"
#include "core/util/LocalPath.h"
#include "transfer/BackgroundSha1.h"

namespace pellora {

namespace {

constexpr int kReadBlock = 4 * 1024 * 1024;
constexpr const char* kPartSuffix = "sha1";
constexpr mode_t kOwnerOnly = S_IRWXU;
constexpr mode_t kOwnerOnlyFile = S_IRUSR | S_IWUSR;

// The permission bits the target keeps: those of a regular file of the user's there, also one that
// a link of the user's names (the link itself is replaced), else none (-1). A file another user left
// there could otherwise make the download readable or writable by others.
int keptMode(const std::string& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || info.st_uid != ::geteuid()) {
        return -1;
    }
    if (S_ISLNK(info.st_mode) && (::stat(target.c_str(), &info) != 0 || info.st_uid != ::geteuid())) {
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        return -1;
    }
    return static_cast<int>(info.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
}

// Whether the file system dev is named in the log for the first time in this process: a stick or a
// share that keeps no modes is said once, not at every download to it.
bool firstNamed(dev_t dev) {
    static std::mutex lock;
    static std::set<dev_t> named;
    std::lock_guard<std::mutex> hold(lock);
    return named.insert(dev).second;
}

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace

PartFile::PartFile(const std::string& target, const std::string& name)
    : target_(target),
      folder_(target + ".dl"),
      localFolder_(LocalPath(folder_).getLocal8Bit()),
      name_(name),
      path_(folder_ + "/" + name),
      hash_(std::make_unique<BackgroundSha1>()) {
    // Writing into the target itself instead would resume on top of an older copy of the file.
    openOwnFolder();
    lockFolder();
}

PartFile::~PartFile() {
    closeFile();
    if (folderFd_ >= 0) {
        ::close(folderFd_);
    }
}

void PartFile::openOwnFolder() {
    const size_t slash = target_.rfind('/');
    const bool parentMade = slash == std::string::npos || slash == 0 || makePath(target_.substr(0, slash));
    // Made readable by its owner only, so nothing can be put in it meanwhile.
    if (!parentMade || (::mkdir(localFolder_.c_str(), kOwnerOnly) != 0 && errno != EEXIST)) {
        throw NimbException("cannot create the download folder " + folder_);
    }
    // The descriptor is what is checked and used from now on: the name may be changed meanwhile.
    folderFd_ = ::open(localFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    std::string why;
    if (folderFd_ < 0) {
        struct stat named {};
        if (::lstat(localFolder_.c_str(), &named) != 0 || !S_ISLNK(named.st_mode)) {
            throw NimbException("cannot create the download folder " + folder_);
        }
        why = "is a link";
    } else if (::fstat(folderFd_, &info) != 0) {
        why = "cannot be looked at";
    } else {
        readFolderOwner();
        why = notOwn(info);
    }
    if (!why.empty()) {
        ::close(folderFd_);
        folderFd_ = -1;
        throw NimbException("the download folder " + folder_ + " " + why);
    }
    narrowFolder(info);
}

void PartFile::readFolderOwner() {
    // The folder that holds the side folder, reached through it: the one the target is in.
    const int parent = ::openat(folderFd_, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (parent >= 0 && ::fstat(parent, &info) == 0) {
        folderOwner_ = info.st_uid;
    }
    if (parent >= 0) {
        ::close(parent);
    }
}

std::string PartFile::notOwn(const struct stat& info) const {
    // Where owners are kept, one of another user's was planted. Where a file system shows one
    // owner for every file (a FAT or NTFS stick, a network share mounted for one user), the side
    // folder and the part file show that of the target's folder; whoever owns that folder could
    // replace the target itself anyway.
    if (info.st_uid != ::geteuid() && info.st_uid != folderOwner_) {
        return "belongs to another user";
    }
    return "";
}

void PartFile::narrowFolder(const struct stat& info) {
    // An older kit, or a umask that lets the user's group write, left it open to others: narrowed,
    // so that nothing can be put in it from now on. A file system that keeps no modes refuses the
    // change or shows the folder as before; there others may write the target's folder as much,
    // and the part file's checks keep out what they put in the side folder.
    if ((info.st_mode & 07777) == kOwnerOnly) {
        return;
    }
    struct stat after {};
    if (::fchmod(folderFd_, kOwnerOnly) == 0 && ::fstat(folderFd_, &after) == 0 &&
        (after.st_mode & 07777) == kOwnerOnly) {
        return;
    }
    if (firstNamed(info.st_dev)) {
        logLine("the download folder " + folder_ + " cannot be made its owner's alone on its file system" +
                    " (it shows the permissions " + octal(info.st_mode) + " and the owner " +
                    std::to_string(info.st_uid) + "); it is used as it is",
                kLogFailure);
    }
}

void PartFile::lockFolder() {
    // Two downloads to one target would write the same part file; the second fails at once. The
    // lock goes with the descriptor, also when the process dies.
    if (::flock(folderFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(folderFd_);
        folderFd_ = -1;
        throw NimbException("another download to " + target_ + " is running");
    }
}

void PartFile::open(bool fresh) {
    if (fd_ < 0) {
        // No link is followed, and a FIFO or a device cannot hold the open: what was opened is
        // looked at before a byte is read or written.
        const int fd =
            ::openat(folderFd_, name_.c_str(),
                     O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kOwnerOnlyFile);
        struct stat info {};
        std::string why;
        if (fd < 0) {
            why = errno == ELOOP ? "is a link" : "cannot be opened";
        } else if (::fstat(fd, &info) != 0) {
            why = "cannot be looked at";
        } else if (!S_ISREG(info.st_mode)) {
            why = "is not a regular file";
        } else if (info.st_nlink != 1) {
            // Another name of the file lies outside the side folder: writing would change that file
            // too.
            why = "has other names";
        } else {
            why = notOwn(info);
        }
        if (!why.empty()) {
            if (fd >= 0) {
                ::close(fd);
            }
            throw NimbException("the download file " + path_ + " " + why);
        }
        // (O_NONBLOCK does nothing to a regular file.)
        fd_ = fd;
    }
    if (fresh && (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)) {
        throw NimbException("cannot write the download file " + path_);
    }
}

void PartFile::closeFile() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

int64_t PartFile::resume(const StopQuery& stop) {
    open(false);
    hash_ = std::make_unique<BackgroundSha1>();
    size_ = 0;
    if (::lseek(fd_, 0, SEEK_SET) != 0) {
        restart();
        return 0;
    }
    const bool read = readDescriptorInChunks(
        fd_, kReadBlock,
        [this](void*, const char* data, int length) {
            hash_->update(data, static_cast<size_t>(length));
            size_ += length;
        },
        nullptr, stop);
    if (!read && stop && stop()) {
        return -1;
    }
    if (!read) {
        restart();
        return 0;
    }
    // The appends go on from the end of what was hashed.
    return size_;
}

void PartFile::restart() {
    open(true);
    hash_ = std::make_unique<BackgroundSha1>();
    size_ = 0;
}

bool PartFile::append(const char* data, size_t n) {
    if (n == 0) {
        return true;
    }
    if (fd_ < 0 || !writeDescriptor(fd_, data, n)) {
        return false;
    }
    hash_->update(data, n);
    size_ += static_cast<int64_t>(n);
    return true;
}

std::string PartFile::sha1Hex() {
    return hash_->finalHex();
}

void PartFile::moveToTarget() {
    if (fd_ < 0) {
        throw NimbException("cannot write the download file " + path_);
    }
    const std::string target = LocalPath(target_).fullPath();
    const int kept = keptMode(target);
    const mode_t mode = kept >= 0 ? static_cast<mode_t>(kept) : newFileMode();
    // Given to the part file while it is still in the side folder; a file system that keeps no
    // modes refuses or ignores it and shows the target as it shows any file.
    ::fchmod(fd_, mode);
    // Across file systems the rename fails; the copy then takes the bytes counted from the file
    // that was checked, never from a name looked up again.
    if (::renameat(folderFd_, name_.c_str(), AT_FDCWD, target.c_str()) != 0) {
        if (!replaceWithCopy(fd_, size_, target, static_cast<int>(mode))) {
            // Kept for another try, which opens it for writing: a read-only target's mode would
            // lock it.
            ::fchmod(fd_, kOwnerOnlyFile);
            throw NimbException("cannot move the download onto " + target_);
        }
        ::unlinkat(folderFd_, name_.c_str(), 0);
    }
    closeFile();
    removeFilesAndDir(folderFd_, localFolder_, kPartSuffix);
}

void PartFile::discard() {
    // Only a part file this object opened is removed: one that failed the check stays as it was.
    if (fd_ >= 0) {
        closeFile();
        ::unlinkat(folderFd_, name_.c_str(), 0);
    }
    removeFolderIfStill(folderFd_, localFolder_);
}

}  // namespace pellora
