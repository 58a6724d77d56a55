// Replacing a download's target where the rename cannot do it: the part file on another file system
// than the target, so that it is copied, and a target whose file system has no room for that copy.
// The file systems are tmpfs mounts made in a mount namespace of a child process of its own, over
// the temporary folder: the machine's mounts and folders are never touched, and everything mounted
// goes with the child however it ends.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/transport/NimbException.h"
#include "support/TransferFixtures.h"
#include "transfer/PartFile.h"

namespace pellora {
namespace {

using test::fileContent;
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
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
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

// The part file's side folder on a file system of its own: the rename fails, the copy replaces.
void replaceFromAnotherFileSystem(const std::string& root, Findings& findings) {
    const std::string folder = root + "/across";
    const std::string target = folder + "/doc.bin";
    QDir().mkpath(QString::fromStdString(folder));
    writeBinaryFile(target, "older copy");
    mountOrExit(target + ".dl", "16m");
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
    findings.expect(!pathExists(target + ".dl/a.sha1"), "across file systems the part file stayed");
    findings.expect(entries(folder) == std::vector<std::string>{"doc.bin", "doc.bin.dl"},
                    "across file systems the target's folder holds more than the target: " +
                        ::testing::PrintToString(entries(folder)));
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

[[noreturn]] void replaceInOwnMountNamespace() {
    enterOwnMountNamespaceOrExit();
    const std::string root = QDir::tempPath().toStdString();
    mountOrExit(root, "64m");
    Findings findings;
    replaceFromAnotherFileSystem(root, findings);
    replaceOnAFullFileSystem(root, findings);
    std::fputs(findings.text().c_str(), stderr);
    std::exit(findings.empty() ? 0 : 1);
}

TEST(PartFileReplace, TheTargetHoldsItsOldOrItsNewContentNeverAPart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(replaceInOwnMountNamespace(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pellora
