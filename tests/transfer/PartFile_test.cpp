#include "transfer/PartFile.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

#include "core/transport/NimbException.h"
#include "support/TransferFixtures.h"

namespace pellora {
namespace {

using test::describeEntry;
using test::ownEntry;
using test::pathExists;
using test::readBinaryFile;
using test::sha1HexOf;
using test::writeBinaryFile;

class PartFileTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    QTemporaryDir dir_;
};

TEST_F(PartFileTest, TheTargetIsReplacedOnlyWhenThePartIsMovedOntoIt) {
    const std::string target = path("doc.txt");
    writeBinaryFile(target, "older copy");
    {
        PartFile part(target, "p.sha1");
        part.restart();
        ASSERT_TRUE(part.append("new ", 4));
        EXPECT_EQ(readBinaryFile(target), "older copy");
        ASSERT_TRUE(part.append("content", 7));
        EXPECT_EQ(part.sha1Hex(), sha1HexOf("new content"));
        part.moveToTarget();
    }
    EXPECT_EQ(readBinaryFile(target), "new content");
    EXPECT_FALSE(pathExists(target + ".dl"));
}

TEST_F(PartFileTest, AResumedPartFileHashesWhatItAlreadyHeld) {
    const std::string target = path("doc.txt");
    {
        PartFile part(target, "p.sha1");
        part.restart();
        part.append("first half, ", 12);
    }
    PartFile part(target, "p.sha1");
    EXPECT_EQ(part.resume(), 12);
    part.append("second half", 11);
    EXPECT_EQ(part.sha1Hex(), sha1HexOf("first half, second half"));
    part.discard();
    EXPECT_FALSE(pathExists(target + ".dl"));
    EXPECT_FALSE(pathExists(target));
}

TEST_F(PartFileTest, WithoutASideFolderNothingIsWrittenAtAll) {
    const std::string target = path("doc.txt");
    writeBinaryFile(target, "older copy");
    // A file where the side folder belongs.
    writeBinaryFile(target + ".dl", "in the way");
    EXPECT_THROW(PartFile(target, "p.sha1"), NimbException);
    EXPECT_EQ(readBinaryFile(target), "older copy");
}

constexpr uid_t kNobody = 65534;

// Another user's folder or file can only be made by root; these rows are skipped otherwise.
bool canActAsAnotherUser() {
    return ::geteuid() == 0;
}

TEST_F(PartFileTest, APlantedSideFolderOrPartFileFailsAtOnceAndIsLeftAsItWas) {
    // The user's other file, which a planted link or second name would have the download overwrite.
    const std::string precious = "the user's own notes";
    struct Row {
        const char* name;
        // Plants it; the part file is "p.sha1" in target + ".dl".
        std::function<void(const std::string& target, const std::string& other)> plant;
        std::string failure;
        bool needsRoot;
    };
    const auto ownFolder = [](const std::string& target) {
        ASSERT_EQ(::mkdir((target + ".dl").c_str(), 0700), 0);
    };
    const std::vector<Row> rows = {
        {"a part file linked to another file",
         [&](const std::string& target, const std::string& other) {
             ownFolder(target);
             ASSERT_EQ(::symlink(other.c_str(), (target + ".dl/p.sha1").c_str()), 0);
         },
         ".dl/p.sha1 is a link", false},
        {"a part file linked to /dev/zero",
         [&](const std::string& target, const std::string&) {
             ownFolder(target);
             ASSERT_EQ(::symlink("/dev/zero", (target + ".dl/p.sha1").c_str()), 0);
         },
         ".dl/p.sha1 is a link", false},
        {"a part file that is a FIFO",
         [&](const std::string& target, const std::string&) {
             ownFolder(target);
             ASSERT_EQ(::mkfifo((target + ".dl/p.sha1").c_str(), 0600), 0);
         },
         ".dl/p.sha1 is not a regular file", false},
        {"a part file that is another name of another file",
         [&](const std::string& target, const std::string& other) {
             ownFolder(target);
             ASSERT_EQ(::link(other.c_str(), (target + ".dl/p.sha1").c_str()), 0);
         },
         ".dl/p.sha1 has other names", false},
        {"a part file of another user",
         [&](const std::string& target, const std::string&) {
             ownFolder(target);
             writeBinaryFile(target + ".dl/p.sha1", "planted");
             ASSERT_EQ(::chown((target + ".dl/p.sha1").c_str(), kNobody, kNobody), 0);
         },
         ".dl/p.sha1 belongs to another user", true},
        {"a side folder linked to a folder of the user's",
         [&](const std::string& target, const std::string& other) {
             const std::string real = other + "-folder";
             ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
             writeBinaryFile(real + "/p.sha1", "kept");
             ASSERT_EQ(::symlink(real.c_str(), (target + ".dl").c_str()), 0);
         },
         ".dl is a link", false},
        {"a side folder of another user",
         [&](const std::string& target, const std::string&) {
             ownFolder(target);
             writeBinaryFile(target + ".dl/p.sha1", "planted");
             ASSERT_EQ(::chown((target + ".dl").c_str(), kNobody, kNobody), 0);
         },
         ".dl belongs to another user", true},
        {"a side folder others may write",
         [&](const std::string& target, const std::string&) {
             ownFolder(target);
             writeBinaryFile(target + ".dl/p.sha1", "planted");
             ASSERT_EQ(::chmod((target + ".dl").c_str(), 0777), 0);
         },
         ".dl may be written by other users", false},
        {"a side folder its group may write",
         [&](const std::string& target, const std::string&) {
             ownFolder(target);
             writeBinaryFile(target + ".dl/p.sha1", "planted");
             ASSERT_EQ(::chmod((target + ".dl").c_str(), 0770), 0);
         },
         ".dl may be written by other users", false},
    };
    int seed = 0;
    for (const Row& row : rows) {
        if (row.needsRoot && !canActAsAnotherUser()) {
            continue;
        }
        for (const bool resume : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (resume ? ", resumed" : ", restarted"));
            const std::string target = path("doc-" + std::to_string(++seed));
            const std::string other = path("other-" + std::to_string(seed));
            writeBinaryFile(other, precious);
            writeBinaryFile(target, "older copy");
            const std::string targetBefore = describeEntry(target);
            ASSERT_NO_FATAL_FAILURE(row.plant(target, other));
            const std::string planted =
                describeEntry(target + ".dl") + " / " + describeEntry(target + ".dl/p.sha1");
            // Held open for reading, a FIFO would take what a faulty open wrote instead of blocking it.
            const int reader = ::open((target + ".dl/p.sha1").c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
            try {
                PartFile part(target, "p.sha1");
                if (resume) {
                    part.resume();
                } else {
                    part.restart();
                }
                part.append("download", 8);
                part.moveToTarget();
                ADD_FAILURE() << "the download went ahead";
            } catch (const NimbException& error) {
                EXPECT_THAT(error.getMessage(), ::testing::EndsWith(target + row.failure));
            }
            if (reader >= 0) {
                ::close(reader);
            }
            EXPECT_TRUE(readBinaryFile(other) == precious) << "the user's other file changed";
            // (Read only while it is a file: a FIFO moved there would block the read.)
            EXPECT_EQ(describeEntry(target), targetBefore);
            if (describeEntry(target) == targetBefore) {
                EXPECT_EQ(readBinaryFile(target), "older copy");
            }
            EXPECT_EQ(describeEntry(target + ".dl") + " / " + describeEntry(target + ".dl/p.sha1"), planted);
        }
    }
}

TEST_F(PartFileTest, TheSideFolderIsTheOwnersAloneAndAPartFileLeftInItIsResumed) {
    const std::string target = path("doc.txt");
    // An older side folder that others may read, holding what an interrupted download left.
    ASSERT_EQ(::mkdir((target + ".dl").c_str(), 0755), 0);
    writeBinaryFile(target + ".dl/p.sha1", "first half, ");
    const mode_t before = ::umask(0);
    {
        PartFile part(target, "p.sha1");
        EXPECT_EQ(describeEntry(target + ".dl"), ownEntry("folder", "0700"));
        EXPECT_EQ(part.resume(), 12);
        ASSERT_TRUE(part.append("second half", 11));
        EXPECT_EQ(part.sha1Hex(), sha1HexOf("first half, second half"));
        part.moveToTarget();
    }
    EXPECT_EQ(readBinaryFile(target), "first half, second half");
    EXPECT_FALSE(pathExists(target + ".dl"));

    // A new side folder is made for the owner alone, whatever the umask.
    {
        PartFile part(path("new.txt"), "p.sha1");
        EXPECT_EQ(describeEntry(path("new.txt.dl")), ownEntry("folder", "0700"));
        part.restart();
        part.discard();
    }
    ::umask(before);
    EXPECT_FALSE(pathExists(path("new.txt.dl")));
}

TEST_F(PartFileTest, AReplacedTargetKeepsItsPermissionsAndANewOneGetsThoseOfAnyNewFile) {
    struct Row {
        const char* name;
        int existing;  // the target's mode before; -1 for no target
        mode_t umask;
        bool othersTarget;
        const char* expected;
    };
    const Row rows[] = {
        {"a private target", 0600, 022, false, "0600"},
        {"a target its group may read", 0640, 077, false, "0640"},
        {"a read-only target", 0444, 022, false, "0444"},
        {"a new target", -1, 022, false, "0644"},
        {"a new target under a strict umask", -1, 077, false, "0600"},
        // Another user's file there says nothing of how the user's download should be shared.
        {"another user's target that anyone may write", 0666, 022, true, "0644"},
    };
    int seed = 0;
    for (const Row& row : rows) {
        if (row.othersTarget && !canActAsAnotherUser()) {
            continue;
        }
        SCOPED_TRACE(row.name);
        const std::string target = path("mode-" + std::to_string(++seed));
        if (row.existing >= 0) {
            writeBinaryFile(target, "older copy");
            ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(row.existing)), 0);
            if (row.othersTarget) {
                ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
            }
        }
        const mode_t before = ::umask(row.umask);
        {
            PartFile part(target, "p.sha1");
            part.restart();
            part.append("new content", 11);
            part.moveToTarget();
        }
        ::umask(before);
        EXPECT_EQ(readBinaryFile(target), "new content");
        EXPECT_EQ(describeEntry(target), ownEntry("file", row.expected));
    }
}

}  // namespace
}  // namespace pellora
