#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace pellora {

// The low bits choose the stdio mode (1 "r", 2 "w", 3 "w+", 4 "a", 7 "a+"); kFileModeBinary adds "b".
using FileOpenMode = int;
constexpr FileOpenMode kFileModeBinary = 0x10;
constexpr FileOpenMode kFileModeRead = 0x10 | 1;    // 17
constexpr FileOpenMode kFileModeWrite = 0x10 | 2;   // 18
constexpr FileOpenMode kFileModeAppend = 0x10 | 4;  // 20

// A stdio stream over a UTF-8 path. Owns the open stream; closes it when destroyed or when the path
// changes.
class StdioFile {
public:
    StdioFile();
    explicit StdioFile(const std::string& path);
    ~StdioFile();
    StdioFile(const StdioFile&) = delete;
    StdioFile& operator=(const StdioFile&) = delete;

    // Closes, then takes the new path.
    void setPath(const std::string& path);
    const std::string& getPath() const { return path_; }

    // False for an empty path, an unknown mode or a folder, and in the reading mode for anything
    // but a regular file (a FIFO, a device), which is then not opened for long enough to block or
    // be read; true when already open.
    bool open(FileOpenMode mode);
    // Like open; a writing mode creates the file readable by its owner only (0600), whatever the
    // umask, and narrows an existing file to that too.
    bool openOwnerOnly(FileOpenMode mode);
    bool isOpen() const { return file_ != nullptr; }
    // fclose's result; 0 when not open.
    int close();
    // Byte counts; 0 when not open.
    int read(void* buffer, int n);
    int write(const void* data, int n);
    // Positions at offset from the start; nothing when not open.
    void seek(int64_t offset);
    // The file's length, the position left as it was; 0 when not open, -1 when the end position
    // cannot be read.
    int64_t size();
    FILE* getFile() const { return file_; }

private:
    bool adopt(FILE* file);

    FILE* file_ = nullptr;
    std::string path_;
};

}  // namespace pellora
