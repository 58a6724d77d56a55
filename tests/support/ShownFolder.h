#pragma once

#include <string>
#include <vector>

namespace pellora::test {

// A folder shown at another path through bindfs (FUSE), with the modes and owners that a file
// system which keeps none of its own shows: a FAT or NTFS stick, a network share mounted for one
// user. bindfs's options say what it shows and how it takes a change of modes ("--chmod-deny" as
// FAT refuses one, "--chmod-ignore" as NTFS without permissions accepts it to no effect). Unmounted
// when the object goes.
class ShownFolder {
public:
    // Mounts backing at shown (both folders), with bindfs's options.
    ShownFolder(const std::string& backing, const std::string& shown,
                const std::vector<std::string>& options);
    ~ShownFolder();
    ShownFolder(const ShownFolder&) = delete;
    ShownFolder& operator=(const ShownFolder&) = delete;

    // "" once mounted; else why not, with what bindfs said.
    const std::string& failure() const { return failure_; }

private:
    std::string shown_;
    std::string failure_;
};

}  // namespace pellora::test
