#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/util/FileUtil.h"
#include "core/util/StdioFile.h"

namespace pellora {

class BackgroundSha1;

// Where a download's bytes gather before they replace the target: a file in the side folder
// target + ".dl", written by appending and hashed as it is written, moved onto the target only
// once it is complete. The target is never written while the bytes arrive. The side folder is
// locked (flock) while the object lives: a second download to the same target fails at once.
class PartFile {
public:
    // Creates the side folder with its parents and locks it; throws NimbException when it cannot be
    // made, or when another download to the target holds it.
    PartFile(const std::string& target, const std::string& name);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    const std::string& path() const { return path_; }
    // Opens it to go on after what an earlier try left, whose bytes are hashed now; their count.
    // -1, with the file left as it is and not opened, once stop (when set) says true meanwhile.
    int64_t resume(const StopQuery& stop = StopQuery());
    // Opens it empty.
    void restart();
    // Appends and hashes; false when the disk took fewer bytes (nothing is then counted).
    bool append(const char* data, size_t n);
    int64_t size() const { return size_; }
    // Lower-case hex SHA-1 of every byte in the part file; the file takes no more bytes.
    std::string sha1Hex();
    // Moves the finished part file onto the target (copying when a rename cannot) and removes the
    // side folder's part files and the folder. Throws NimbException when the target cannot be
    // written; the part file then stays.
    void moveToTarget();
    // Deletes the part file, and the side folder when nothing else is left in it.
    void discard();

private:
    void open(FileOpenMode mode);
    void lockFolder();

    std::string target_;
    std::string folder_;
    std::string path_;
    StdioFile file_;
    std::unique_ptr<BackgroundSha1> hash_;
    int64_t size_ = 0;
    int folderLock_ = -1;
};

}  // namespace pellora
