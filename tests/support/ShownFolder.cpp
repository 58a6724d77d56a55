#include "support/ShownFolder.h"

#include <sys/mount.h>
#include <sys/wait.h>

#include <cstdio>
#include <stdexcept>

#include "support/PeerProcess.h"

namespace pellora::test {

ShownFolder::ShownFolder(const std::string& backing, const std::string& shown,
                         const std::vector<std::string>& options)
    : shown_(shown) {
    const std::string output = shown + ".bindfs.log";
    try {
        std::vector<std::string> arguments{findProgram("bindfs")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(backing);
        arguments.push_back(shown);
        // bindfs leaves once the folder is mounted, its file system served by a process of its
        // own; it says so by its exit status.
        PeerProcess mounting(arguments, output);
        const int status = mounting.waitForExit(60000);
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failure_ = "bindfs could not show " + backing + " at " + shown + " (it needs /dev/fuse and the " +
                       "right to mount, which ./test.sh has as root): " + readTextFile(output);
        }
    } catch (const std::runtime_error& error) {
        failure_ = error.what();
    }
    std::remove(output.c_str());
}

ShownFolder::~ShownFolder() {
    if (failure_.empty()) {
        // Detached at once even while something is still open there; bindfs then ends by itself.
        ::umount2(shown_.c_str(), MNT_DETACH);
    }
}

}  // namespace pellora::test
