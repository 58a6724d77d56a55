// Replacing a download's target where the rename cannot do it: the part file on another file system
// than the target, so that it is copied, and a target whose file system has no room for that copy.
// The file systems are tmpfs mounts made in a mount namespace of a child process of its own, over
// the temporary folder: the machine's mounts and folders are never touched, and everything mounted
// goes with the child however it ends.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/transport/NimbException.h"
#include "support/TransferFixtures.h"
#include "transfer/PartFile.h"

// While set, fsync fails as it does when written blocks cannot reach the disk.
static std::atomic<bool> fsyncFails{false};
// While set, the folder whose copies (".copy-" names) have their permission bits recorded at every
// read of what they are copied from and at every sync: what another user could have opened them
// with while their bytes were written.
static const char* watchedFolder = nullptr;
static std::vector<mode_t> copyModes;

static void recordCopyModes() {
    if (watchedFolder == nullptr) {
        return;
    }
    DIR* folder = ::opendir(watchedFolder);
    while (const dirent* entry = folder != nullptr ? ::readdir(folder) : nullptr) {
        struct stat info {};
        if (std::strstr(entry->d_name, ".copy-") != nullptr &&
            ::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            copyModes.push_back(info.st_mode & 07777);
        }
    }
    if (folder != nullptr) {
        ::closedir(folder);
    }
}

extern "C" int fsync(int fd) {
    recordCopyModes();
    if (fsyncFails) {
        errno = EIO;
        return -1;
    }
    static const auto next = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return next(fd);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t n, off_t offset) {
    recordCopyModes();
    static const auto next =
        reinterpret_cast<ssize_t (*)(int, void*, size_t, off_t)>(::dlsym(RTLD_NEXT, "pread"));
    return next(fd, buffer, n, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t n, off_t offset) {
    recordCopyModes();
    static const auto next =
        reinterpret_cast<ssize_t (*)(int, void*, size_t, off_t)>(::dlsym(RTLD_NEXT, "pread64"));
    return next(fd, buffer, n, offset);
}

namespace pellora {
namespace {

using test::describeEntry;
using test::fileContent;
using test::ownEntry;
using test::pathExists;
using test::readBinaryFile;
using test::sha1HexOf;
using test::writeBinaryFile;

constexpr size_t kKiB = 1024;

// What the child found wrong, written to its standard error for the parent's report.
class Findings {
public:
    void expect(bool holds, const std::string& what) {
        if (!holds) {
            text_ += what + "\n";
        }
    }
    bool empty() const { return text_.empty(); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Exits with 2 and says why when the child cannot have its own mounts.
void mountOrExit(const std::string& folder, const std::string& size) {
    QDir().mkpath(QString::fromStdString(folder));
    // A side folder must be the user's own: a new tmpfs's root may be written by anyone.
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0700").c_str()) != 0) {
        std::fprintf(stderr, "cannot mount a tmpfs on %s in the test's own mount namespace: %s\n",
                     folder.c_str(), std::strerror(errno));
        std::_Exit(2);
    }
}

void enterOwnMountNamespaceOrExit() {
    // Private from the root down: nothing mounted here reaches the machine's namespace.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::fprintf(stderr,
                     "cannot make a mount namespace of the test's own (it needs CAP_SYS_ADMIN, which "
                     "./test.sh has as root): %s\n",
                     std::strerror(errno));
        std::_Exit(2);
    }
}

// The names in folder.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const QString& name :
         QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        names.push_back(name.toStdString());
    }
    return names;
}

// Writes until the file system holding path takes no more.
void fill(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const std::string block(4 * kKiB, 'f');
    while (file != nullptr && std::fwrite(block.data(), 1, block.size(), file) == block.size()) {
    }
    if (file != nullptr) {
        std::fclose(file);
    }
}

// A target "doc.bin" holding "older copy" in the folder root/name, with its side folder on a file
// system of its own, so that only a copy can replace it; its path.
std::string targetAcrossFileSystems(const std::string& root, const std::string& name) {
    const std::string target = root + "/" + name + "/doc.bin";
    QDir().mkpath(QString::fromStdString(root + "/" + name));
    writeBinaryFile(target, "older copy");
    mountOrExit(target + ".dl", "16m");
    return target;
}

// Whether the target's folder holds the target and its side folder alone: no copy left beside it.
void expectNothingBeside(const std::string& target, const std::string& when, Findings& findings) {
    const std::string folder = target.substr(0, target.rfind('/'));
    findings.expect(entries(folder) == std::vector<std::string>{"doc.bin", "doc.bin.dl"},
                    when + " the target's folder holds more than the target: " +
                        ::testing::PrintToString(entries(folder)));
}

// The part file's side folder on a file system of its own: the rename fails, the copy replaces,
// and a private target stays private.
void replaceFromAnotherFileSystem(const std::string& root, Findings& findings) {
    const std::string target = targetAcrossFileSystems(root, "across");
    ::chmod(target.c_str(), 0600);
    const std::string content = fileContent(1024 * kKiB, 31);
    try {
        PartFile part(target, "a.sha1");
        part.restart();
        part.append(content.data(), content.size());
        part.moveToTarget();
    } catch (const NimbException& error) {
        findings.expect(false, std::string("across file systems the move failed: ") + error.what());
    }
    findings.expect(readBinaryFile(target) == content,
                    "across file systems the target lacks the new content");
    findings.expect(describeEntry(target) == ownEntry("file", "0600"),
                    "across file systems the private target became " + describeEntry(target));
    findings.expect(!pathExists(target + ".dl/a.sha1"), "across file systems the part file stayed");
    expectNothingBeside(target, "across file systems", findings);
}

// The target's file system is full: the copy cannot be made, the target and the part file stay,
// and once there is room a resumed download replaces the target.
void replaceOnAFullFileSystem(const std::string& root, Findings& findings) {
    const std::string folder = root + "/full";
    mountOrExit(folder, "1m");
    const std::string target = folder + "/doc.bin";
    const std::string older = fileContent(256 * kKiB, 32);
    writeBinaryFile(target, older);
    mountOrExit(target + ".dl", "16m");
    fill(folder + "/filler");
    const std::string content = fileContent(512 * kKiB, 33);
    try {
        PartFile part(target, "a.sha1");
        part.restart();
        part.append(content.data(), content.size());
        part.moveToTarget();
        findings.expect(false, "on a full file system the move reported success");
    } catch (const NimbException&) {
    }
    findings.expect(readBinaryFile(target) == older, "on a full file system the target lost its old content");
    findings.expect(readBinaryFile(target + ".dl/a.sha1") == content,
                    "on a full file system the part file was not kept for a resume");
    findings.expect(entries(folder) == std::vector<std::string>{"doc.bin", "doc.bin.dl", "filler"},
                    "on a full file system a copy was left beside the target: " +
                        ::testing::PrintToString(entries(folder)));

    std::remove((folder + "/filler").c_str());
    try {
        PartFile part(target, "a.sha1");
        findings.expect(part.resume() == static_cast<int64_t>(content.size()),
                        "the kept part file did not resume");
        findings.expect(part.sha1Hex() == sha1HexOf(content), "the kept part file has other content");
        part.moveToTarget();
    } catch (const NimbException& error) {
        findings.expect(false, std::string("with room again the move failed: ") + error.what());
    }
    findings.expect(readBinaryFile(target) == content, "with room again the target lacks the new content");
}

// The copy takes the bytes of the part file that was checked and counted, whatever happens to the
// part file after they were counted (meddle): the name is not looked up again and the length is
// the counted one, not the file's.
void copyWhatWasCounted(const std::string& root, const std::string& name, const std::string& when,
                        const std::function<bool(const std::string& part)>& meddle, Findings& findings) {
    const std::string target = targetAcrossFileSystems(root, name);
    const std::string content = fileContent(256 * kKiB, 34);
    try {
        PartFile part(target, "a.sha1");
        part.restart();
        part.append(content.data(), content.size());
        findings.expect(meddle(target + ".dl/a.sha1"), "the part file could not be meddled with " + when);
        part.moveToTarget();
    } catch (const NimbException& error) {
        findings.expect(false, "with " + when + " the move failed: " + error.what());
    }
    findings.expect(readBinaryFile(target) == content, "with " + when + " the copy holds " +
                                                           std::to_string(readBinaryFile(target).size()) +
                                                           " bytes, not the counted ones");
    expectNothingBeside(target, "with " + when, findings);
}

void copyWhatWasCountedWhateverHappensToThePartFile(const std::string& root, Findings& findings) {
    // (A link to an endless device, which a copy by name would read until the disk is full.)
    copyWhatWasCounted(
        root, "swapped", "the name changed",
        [](const std::string& part) {
            return std::remove(part.c_str()) == 0 && ::symlink("/dev/zero", part.c_str()) == 0;
        },
        findings);
    copyWhatWasCounted(
        root, "counted", "bytes written after the count",
        [](const std::string& part) {
            const int late = ::open(part.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            const bool written = late >= 0 && ::write(late, "written later", 13) == 13;
            if (late >= 0) {
                ::close(late);
            }
            return written;
        },
        findings);
}

// A link to an endless device planted as the part file is never opened, so no copy of it is begun.
void refuseAPlantedDeviceLink(const std::string& root, Findings& findings) {
    const std::string target = targetAcrossFileSystems(root, "planted");
    const std::string name = target + ".dl/a.sha1";
    findings.expect(::symlink("/dev/zero", name.c_str()) == 0, "the link could not be planted");
    try {
        PartFile part(target, "a.sha1");
        part.restart();
        findings.expect(false, "the planted link was opened as the part file");
        part.append("new", 3);
        part.moveToTarget();
    } catch (const NimbException&) {
    }
    struct stat planted {};
    findings.expect(::lstat(name.c_str(), &planted) == 0 && S_ISLNK(planted.st_mode),
                    "the planted link is gone");
    findings.expect(readBinaryFile(target) == "older copy", "the planted link changed the target");
    expectNothingBeside(target, "with a planted link", findings);
}

// The copy is its owner's alone until its bytes are written and synced; only then does it get the
// target's permission bits.
void keepTheCopyPrivateUntilItIsComplete(const std::string& root, Findings& findings) {
    const std::string target = targetAcrossFileSystems(root, "private");
    ::chmod(target.c_str(), 0644);
    const std::string content = fileContent(512 * kKiB, 36);
    const std::string folder = target.substr(0, target.rfind('/'));
    copyModes.clear();
    try {
        PartFile part(target, "a.sha1");
        part.restart();
        part.append(content.data(), content.size());
        watchedFolder = folder.c_str();
        part.moveToTarget();
    } catch (const NimbException& error) {
        findings.expect(false, std::string("the private copy's move failed: ") + error.what());
    }
    watchedFolder = nullptr;
    findings.expect(!copyModes.empty(), "no copy was seen while its bytes were written");
    for (const mode_t mode : copyModes) {
        if (mode != 0600) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
            findings.expect(false, std::string("while its bytes were written the copy was ") + octal);
            break;
        }
    }
    findings.expect(readBinaryFile(target) == content, "the private copy did not replace the target");
    findings.expect(describeEntry(target) == ownEntry("file", "0644"),
                    "the copied target did not keep its permissions: " + describeEntry(target));
}

// A copy that cannot be synced to the disk may be incomplete there: it replaces nothing and is not
// left behind, and the part file stays for another try, which opens it for writing whatever the
// target's permissions.
void keepTheTargetWhenTheCopyCannotBeSynced(const std::string& root, Findings& findings) {
    const std::string target = targetAcrossFileSystems(root, "unsynced");
    ::chmod(target.c_str(), 0444);
    const std::string content = fileContent(128 * kKiB, 35);
    try {
        PartFile part(target, "a.sha1");
        part.restart();
        part.append(content.data(), content.size());
        fsyncFails = true;
        part.moveToTarget();
        findings.expect(false, "a copy that could not be synced reported success");
    } catch (const NimbException&) {
    }
    fsyncFails = false;
    findings.expect(readBinaryFile(target) == "older copy",
                    "a copy that could not be synced replaced the target");
    findings.expect(readBinaryFile(target + ".dl/a.sha1") == content,
                    "a copy that could not be synced lost the part file");
    findings.expect(describeEntry(target + ".dl/a.sha1") == ownEntry("file", "0600"),
                    "the part file kept for another try is " + describeEntry(target + ".dl/a.sha1"));
    expectNothingBeside(target, "after a copy that could not be synced", findings);
}

[[noreturn]] void replaceInOwnMountNamespace() {
    enterOwnMountNamespaceOrExit();
    const std::string root = QDir::tempPath().toStdString();
    mountOrExit(root, "64m");
    Findings findings;
    replaceFromAnotherFileSystem(root, findings);
    replaceOnAFullFileSystem(root, findings);
    copyWhatWasCountedWhateverHappensToThePartFile(root, findings);
    refuseAPlantedDeviceLink(root, findings);
    keepTheCopyPrivateUntilItIsComplete(root, findings);
    keepTheTargetWhenTheCopyCannotBeSynced(root, findings);
    std::fputs(findings.text().c_str(), stderr);
    std::exit(findings.empty() ? 0 : 1);
}

TEST(PartFileReplace, TheTargetHoldsItsOldOrItsNewContentNeverAPart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(replaceInOwnMountNamespace(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pellora
