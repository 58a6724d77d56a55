#include "transfer/PartFile.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/transport/NimbException.h"
#include "core/util/FileUtil.h"
#include "core/util/LocalPath.h"
#include "transfer/BackgroundSha1.h"

namespace pellora {

namespace {

constexpr int kReadBlock = 4 * 1024 * 1024;
constexpr const char* kPartSuffix = "sha1";
constexpr mode_t kOwnerOnly = S_IRWXU;
constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

// Why what was opened is not the user's own, "" when it is.
std::string notOwnFolder(const struct stat& info) {
    if (!S_ISDIR(info.st_mode)) {
        return "is not a folder";
    }
    if (info.st_uid != ::geteuid()) {
        return "belongs to another user";
    }
    if ((info.st_mode & kOthersWrite) != 0) {
        return "may be written by other users";
    }
    return "";
}

std::string notOwnFile(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) {
        return "is not a regular file";
    }
    if (info.st_uid != ::geteuid()) {
        return "belongs to another user";
    }
    // Another name of the file lies outside the side folder: writing would change that file too.
    if (info.st_nlink != 1) {
        return "has other names";
    }
    return "";
}

// The permission bits the target keeps: those of a regular file of the user's there, else none
// (-1). A file another user left there could otherwise make the download readable or writable by
// others.
int keptMode(const std::string& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        return -1;
    }
    return static_cast<int>(info.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
}

}  // namespace

PartFile::PartFile(const std::string& target, const std::string& name)
    : target_(target),
      folder_(target + ".dl"),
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
    const std::string local = LocalPath(folder_).getLocal8Bit();
    const size_t slash = target_.rfind('/');
    const bool parentMade = slash == std::string::npos || slash == 0 || makePath(target_.substr(0, slash));
    // Made readable by its owner only, so nothing can be put in it meanwhile.
    if (!parentMade || (::mkdir(local.c_str(), kOwnerOnly) != 0 && errno != EEXIST)) {
        throw NimbException("cannot create the download folder " + folder_);
    }
    // The descriptor is what is checked and used from now on: the name may be changed meanwhile.
    folderFd_ = ::open(local.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    std::string why;
    if (folderFd_ < 0) {
        struct stat named {};
        if (::lstat(local.c_str(), &named) != 0 || !S_ISLNK(named.st_mode)) {
            throw NimbException("cannot create the download folder " + folder_);
        }
        why = "is a link";
    } else if (::fstat(folderFd_, &info) != 0) {
        why = "cannot be looked at";
    } else {
        why = notOwnFolder(info);
    }
    if (why.empty() && (info.st_mode & 07777) != kOwnerOnly && ::fchmod(folderFd_, kOwnerOnly) != 0) {
        why = "cannot be made the user's own";
    }
    if (!why.empty()) {
        if (folderFd_ >= 0) {
            ::close(folderFd_);
            folderFd_ = -1;
        }
        throw NimbException("the download folder " + folder_ + " " + why);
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
        const int fd = ::openat(folderFd_, name_.c_str(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        struct stat info {};
        std::string why;
        if (fd < 0) {
            why = errno == ELOOP ? "is a link" : "cannot be opened";
        } else if (::fstat(fd, &info) != 0) {
            why = "cannot be looked at";
        } else {
            why = notOwnFile(info);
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
    const int mode = keptMode(target);
    if (mode >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
        throw NimbException("cannot move the download onto " + target_);
    }
    // Across file systems the rename fails; the copy then takes the bytes counted from the file
    // that was checked, never from a name looked up again.
    if (::renameat(folderFd_, name_.c_str(), AT_FDCWD, target.c_str()) != 0) {
        if (!replaceWithCopy(fd_, size_, target, mode)) {
            throw NimbException("cannot move the download onto " + target_);
        }
        ::unlinkat(folderFd_, name_.c_str(), 0);
    }
    closeFile();
    removeFilesAndDir(folder_, kPartSuffix);
}

void PartFile::discard() {
    // Only a part file this object opened is removed: one that failed the check stays as it was.
    if (fd_ >= 0) {
        closeFile();
        ::unlinkat(folderFd_, name_.c_str(), 0);
    }
    ::rmdir(LocalPath(folder_).getLocal8Bit().c_str());
}

}  // namespace pellora
