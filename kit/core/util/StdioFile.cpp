#include "core/util/StdioFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellora {

namespace {

const char* stdioMode(FileOpenMode mode) {
    const bool binary = (mode & kFileModeBinary) != 0;
    switch (mode & ~kFileModeBinary) {
        case 1:
            return binary ? "rb" : "r";
        case 2:
            return binary ? "wb" : "w";
        case 3:
            return binary ? "wb+" : "w+";
        case 4:
            return binary ? "ab" : "a";
        case 7:
            return binary ? "ab+" : "a+";
        default:
            return nullptr;
    }
}

// open(2) flags of a writing stdio mode; -1 for a reading one.
int writeFlags(FileOpenMode mode) {
    switch (mode & ~kFileModeBinary) {
        case 2:
            return O_WRONLY | O_CREAT | O_TRUNC;
        case 3:
            return O_RDWR | O_CREAT | O_TRUNC;
        case 4:
            return O_WRONLY | O_CREAT | O_APPEND;
        case 7:
            return O_RDWR | O_CREAT | O_APPEND;
        default:
            return -1;
    }
}

// A regular file opened for reading, else null. A FIFO would hold the open until a writer comes
// and a device such as /dev/zero never ends, so neither is read: the path is looked at before it is
// opened, and what was opened (without blocking) once more before a byte is read.
FILE* openRegularFile(const std::string& path, const char* stdio) {
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) {
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat opened {};
    FILE* file = nullptr;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || fcntl(fd, F_SETFL, 0) != 0 ||
        (file = fdopen(fd, stdio)) == nullptr) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

}  // namespace

StdioFile::StdioFile() = default;

StdioFile::StdioFile(const std::string& path) : path_(path) {}

StdioFile::~StdioFile() {
    close();
}

void StdioFile::setPath(const std::string& path) {
    close();
    path_ = path;
}

bool StdioFile::open(FileOpenMode mode) {
    if (path_.empty()) {
        return false;
    }
    if (file_ != nullptr) {
        return true;
    }
    const char* stdio = stdioMode(mode);
    if (stdio == nullptr) {
        return false;
    }
    // Paths are UTF-8 and have no length limit worth a second, prefixed attempt here.
    if (writeFlags(mode) < 0) {
        return adopt(openRegularFile(path_, stdio));
    }
    return adopt(std::fopen(path_.c_str(), stdio));
}

bool StdioFile::openOwnerOnly(FileOpenMode mode) {
    const int flags = writeFlags(mode);
    if (flags < 0 || file_ != nullptr) {
        return open(mode);
    }
    if (path_.empty()) {
        return false;
    }
    const int fd = ::open(path_.c_str(), flags | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return false;
    }
    FILE* file = nullptr;
    if (fchmod(fd, S_IRUSR | S_IWUSR) != 0 || (file = fdopen(fd, stdioMode(mode))) == nullptr) {
        ::close(fd);
        return false;
    }
    return adopt(file);
}

bool StdioFile::adopt(FILE* file) {
    file_ = file;
    if (file_ == nullptr) {
        return false;
    }
    // fopen accepts a folder for reading; a folder is never a file to read or write.
    struct stat info {};
    if (fstat(fileno(file_), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    return true;
}

int StdioFile::close() {
    if (file_ == nullptr) {
        return 0;
    }
    const int result = std::fclose(file_);
    file_ = nullptr;
    return result;
}

int StdioFile::read(void* buffer, int n) {
    if (file_ == nullptr || n <= 0) {
        return 0;
    }
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(n), file_));
}

int StdioFile::write(const void* data, int n) {
    if (file_ == nullptr || n <= 0) {
        return 0;
    }
    return static_cast<int>(std::fwrite(data, 1, static_cast<size_t>(n), file_));
}

void StdioFile::seek(int64_t offset) {
    if (file_ != nullptr) {
        fseeko(file_, static_cast<off_t>(offset), SEEK_SET);
    }
}

int64_t StdioFile::size() {
    if (file_ == nullptr) {
        return 0;
    }
    const off_t position = ftello(file_);
    if (fseeko(file_, 0, SEEK_END) != 0) {
        return -1;
    }
    const off_t end = ftello(file_);
    if (position >= 0) {
        fseeko(file_, position, SEEK_SET);
    }
    return end < 0 ? -1 : static_cast<int64_t>(end);
}

}  // namespace pellora
