#include "transfer/PartFile.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/transport/NimbException.h"
#include "core/util/FileUtil.h"
#include "core/util/LocalPath.h"
#include "transfer/BackgroundSha1.h"

namespace pellora {

namespace {

constexpr int kReadBlock = 4 * 1024 * 1024;
constexpr const char* kPartSuffix = "sha1";

}  // namespace

PartFile::PartFile(const std::string& target, const std::string& name)
    : target_(target),
      folder_(target + ".dl"),
      path_(folder_ + "/" + name),
      hash_(std::make_unique<BackgroundSha1>()) {
    // Writing into the target itself instead would resume on top of an older copy of the file.
    if (!makePath(folder_) || !isDirectory(folder_)) {
        throw NimbException("cannot create the download folder " + folder_);
    }
    lockFolder();
}

PartFile::~PartFile() {
    file_.close();
    if (folderLock_ >= 0) {
        ::close(folderLock_);
    }
}

void PartFile::lockFolder() {
    folderLock_ = ::open(LocalPath(folder_).getLocal8Bit().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderLock_ < 0) {
        throw NimbException("cannot open the download folder " + folder_);
    }
    // Two downloads to one target would write the same part file; the second fails at once. The
    // lock goes with the descriptor, also when the process dies.
    if (::flock(folderLock_, LOCK_EX | LOCK_NB) != 0) {
        ::close(folderLock_);
        folderLock_ = -1;
        throw NimbException("another download to " + target_ + " is running");
    }
}

void PartFile::open(FileOpenMode mode) {
    file_.close();
    file_.setPath(path_);
    if (!file_.open(mode)) {
        throw NimbException("cannot write the download file " + path_);
    }
}

int64_t PartFile::resume(const StopQuery& stop) {
    hash_ = std::make_unique<BackgroundSha1>();
    size_ = 0;
    if (fileExists(path_)) {
        const bool read = readFileInChunks(
            path_, kReadBlock,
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
    }
    open(kFileModeAppend);
    return size_;
}

void PartFile::restart() {
    hash_ = std::make_unique<BackgroundSha1>();
    size_ = 0;
    open(kFileModeWrite);
}

bool PartFile::append(const char* data, size_t n) {
    if (n == 0) {
        return true;
    }
    if (!file_.isOpen() || std::fwrite(data, 1, n, file_.getFile()) != n) {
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
    // A full disk shows when the buffered bytes are flushed.
    if (file_.close() != 0) {
        throw NimbException("cannot write the download file " + path_);
    }
    if (!LocalPath(path_).renameTo(LocalPath(target_))) {
        throw NimbException("cannot move the download onto " + target_);
    }
    std::remove(path_.c_str());
    removeFilesAndDir(folder_, kPartSuffix);
}

void PartFile::discard() {
    file_.close();
    std::remove(path_.c_str());
    ::rmdir(folder_.c_str());
}

}  // namespace pellora
