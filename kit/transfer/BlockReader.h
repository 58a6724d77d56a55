#pragma once

#include <memory>
#include <string>

#include "core/util/StdioFile.h"

namespace pellora {

// Reads an upload file block by block into one buffer of its own, so a file is never held whole.
class BlockReader {
public:
    // Throws NimbException when the file cannot be opened.
    BlockReader(const std::string& path, int blockSize);

    long long fileSize() const { return fileSize_; }
    // Where the next block starts.
    long long position() const { return position_; }
    void seek(long long offset);
    // Reads the next block into data(): its size, 0 at the end. Throws NimbException when the file
    // ends early or a read fails, so no block goes out short.
    int next();
    char* data() { return buffer_.get(); }

private:
    std::string path_;
    StdioFile file_;
    int blockSize_;
    long long fileSize_ = 0;
    long long position_ = 0;
    std::unique_ptr<char[]> buffer_;
};

}  // namespace pellora
