/*
 * Reads a file in blocks of a fixed size, keeping its own position so that next knows how much is
 * left.
 */
#include "transfer/BlockReader.h"

#include <algorithm>

#include "core/transport/NimbException.h"

namespace pellora {

BlockReader::BlockReader(const std::string& path, int blockSize)
    : path_(path), file_(path), blockSize_(blockSize), buffer_(std::make_unique<char[]>(blockSize)) {
    if (!file_.open(kFileModeRead)) {
        throw NimbException("cannot read the file to upload: " + path_);
    }
    // Taken once: bytes appended later are not read, and a file cut short makes next throw.
    fileSize_ = file_.size();
}

void BlockReader::seek(long long offset) {
    file_.seek(offset);
    position_ = offset;
}

int BlockReader::next() {
    // With blocks of 4 MiB, a file of 10 MiB gives 4, 4, 2 and then 0; a position past the end
    // gives 0 too.
    const int wanted =
        static_cast<int>(std::min<long long>(blockSize_, std::max(0LL, fileSize_ - position_)));
    int total = 0;
    while (total < wanted) {
        const int n = file_.read(buffer_.get() + total, wanted - total);
        if (n <= 0) {
            throw NimbException("cannot read the file to upload: " + path_);
        }
        total += n;
    }
    position_ += total;
    return total;
}

}  // namespace pellora
