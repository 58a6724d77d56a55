#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "core/util/FileUtil.h"

namespace pellora {

class BackgroundSha1;

// Where a download's bytes gather before they replace the target: a file in the side folder
// target + ".dl", written by appending and hashed as it is written, moved onto the target only
// once it is complete. The target is never written while the bytes arrive. The side folder is
// locked (flock) while the object lives: a second download to the same target fails at once.
//
// The target's folder may be writable by other users (a shared folder, /tmp), so the side folder
// and the part file are the user's own: the folder is made readable by its owner only, and one
// that exists is used only when it is a folder (not a link to one) of the user's, which is then
// narrowed to its owner alone as far as its file system keeps modes; everything inside it is
// reached through the folder's descriptor, and the part file is made readable by its owner only,
// opened without following links and used only when it is a regular file of the user's with no
// other name. Where a file system shows one owner for every file (a FAT or NTFS stick, a network
// share), what shows the owner of the target's folder counts as the user's.
class PartFile {
public:
    // Creates the side folder with its parents, or checks the one there, and locks it; throws
    // NimbException when it cannot be made, is not the user's own, or another download to the
    // target holds it. Nothing inside a folder that fails the check is touched.
    PartFile(const std::string& target, const std::string& name);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    const std::string& path() const { return path_; }
    // Opens it to go on after what an earlier try left, whose bytes are hashed now; their count.
    // -1, with the file left as it is, once stop (when set) says true meanwhile. Throws
    // NimbException when the part file is not the user's own (it is then left as it is).
    int64_t resume(const StopQuery& stop = StopQuery());
    // Opens it empty; throws like resume.
    void restart();
    // Appends and hashes; false when the disk took fewer bytes (nothing is then counted).
    bool append(const char* data, size_t n);
    int64_t size() const { return size_; }
    // Lower-case hex SHA-1 of every byte in the part file; the file takes no more bytes.
    std::string sha1Hex();
    // Moves the finished part file onto the target (copying the bytes counted when a rename cannot)
    // and removes the side folder's part files and the folder. A target that is a file of the
    // user's (or the user's link to one) keeps its permission bits; a new one gets those of any new
    // file. Throws NimbException when the target cannot be written; the part file then stays,
    // readable by its owner only.
    void moveToTarget();
    // Deletes the part file, and the side folder when nothing else is left in it.
    void discard();

private:
    void openOwnFolder();
    void readFolderOwner();
    // Why a side folder or part file is not the user's own, "" when it is.
    std::string notOwn(const struct stat& info) const;
    void narrowFolder(const struct stat& info);
    void lockFolder();
    // Opens the part file (once), truncated when fresh; throws when it is not the user's own.
    void open(bool fresh);
    void closeFile();

    std::string target_;
    std::string folder_;
    // The side folder's path as the file system takes it.
    std::string localFolder_;
    std::string name_;
    std::string path_;
    // The side folder, held open (and locked) while the object lives.
    int folderFd_ = -1;
    // The owner of the folder that holds the side folder.
    uid_t folderOwner_ = ::geteuid();
    int fd_ = -1;
    std::unique_ptr<BackgroundSha1> hash_;
    int64_t size_ = 0;
};

}  // namespace pellora
