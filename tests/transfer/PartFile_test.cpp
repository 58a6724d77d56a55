/*
 * Runs PartFile against real files in a temporary folder and checks what each step leaves on disk.
 * A download builds a PartFile for a target, which holds its side folder at the target's name plus
 * ".dl", then calls restart or resume, appends bytes, and ends with moveToTarget or discard. The
 * tables of rows vary what lies at those paths beforehand: links, other owners, wider permissions,
 * existing targets. Rows that need files of another user are skipped unless the process runs as
 * root. The umask belongs to the whole process, so the tests that change it put it back
 * afterwards.
 */
#include "transfer/PartFile.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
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

// The inner block destroys the PartFile before the last checks, so they see what remains once
// nothing holds the side folder any more.
TEST_F(PartFileTest, TheTargetIsReplacedOnlyWhenThePartIsMovedOntoIt) {
    const std::string target = path("doc.txt");
    writeBinaryFile(target, "older copy");
    {
        PartFile part(target, "p.sha1");
        part.restart();
        ASSERT_TRUE(part.append("new ", 4));
        // Checked between two appends: bytes already taken by the part file must not show in the
        // target.
        EXPECT_EQ(readBinaryFile(target), "older copy");
        ASSERT_TRUE(part.append("content", 7));
        EXPECT_EQ(part.sha1Hex(), sha1HexOf("new content"));
        part.moveToTarget();
    }
    EXPECT_EQ(readBinaryFile(target), "new content");
    EXPECT_FALSE(pathExists(target + ".dl"));
}

// The first PartFile goes out of scope with neither moveToTarget nor discard, as in an interrupted
// download, and its part file has to survive that. The second one must feed the 12 bytes already
// there into its digest before the 11 new ones, or sha1Hex would cover "second half" alone.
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
    // The constructor itself has to throw, so a caller learns of the blocked side folder before it
    // has any bytes to append.
    EXPECT_THROW(PartFile(target, "p.sha1"), NimbException);
    EXPECT_EQ(readBinaryFile(target), "older copy");
}

// chown takes bare numbers, so neither id needs an account on the machine. Two different ones are
// needed to tell the owner of the target's folder from a third user.
constexpr uid_t kNobody = 65534;
constexpr uid_t kThirdUser = 65533;

// Expects a path with a slash in it; without one, rfind finds nothing and the whole path comes
// back.
std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// Another user's folder or file can only be made by root; these rows are skipped otherwise.
bool canActAsAnotherUser() {
    return ::geteuid() == 0;
}

// Each row plants one obstacle and runs the download twice, once through resume and once through
// restart. The download must throw with the row's reason, and afterwards the target, the planted
// entries and the user's other file must all be as they were.
TEST_F(PartFileTest, APlantedSideFolderOrPartFileFailsAtOnceAndIsLeftAsItWas) {
    // The user's other file, which a planted link or second name would have the download overwrite.
    const std::string precious = "the user's own notes";
    struct Row {
        const char* name;
        // Plants it; the part file is "p.sha1" in target + ".dl".
        std::function<void(const std::string& target, const std::string& other)> plant;
        // What the error message must end with, counted from the target's path: for the first row,
        // resumed, it has to end in "in-1/doc.dl/p.sha1 is a link".
        std::string failure;
        bool needsRoot;
    };
    // A failed ASSERT in here returns from this lambda only, and the row's own lambda goes on; the
    // ASSERT_NO_FATAL_FAILURE around plant is what stops the test.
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
             // A second hard link is a regular file of the right owner, so neither its type nor
             // its owner gives it away; its link count does.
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
        // The target's folder is another user's (as /tmp is root's): only what that user made
        // there counts as the kit's own.
        {"a side folder of a third user in a folder of another user's",
         [&](const std::string& target, const std::string&) {
             // Root can still create entries in the folder after giving it away. The side folder
             // then goes to kThirdUser, who is neither the running user nor the folder's owner;
             // had it gone to kNobody, it would match the folder's owner, a case that is accepted
             // in the next test.
             ASSERT_EQ(::chown(folderOf(target).c_str(), kNobody, kNobody), 0);
             ownFolder(target);
             writeBinaryFile(target + ".dl/p.sha1", "planted");
             ASSERT_EQ(::chown((target + ".dl").c_str(), kThirdUser, kThirdUser), 0);
         },
         ".dl belongs to another user", true},
        {"a part file of a third user in a folder of another user's",
         [&](const std::string& target, const std::string&) {
             ASSERT_EQ(::chown(folderOf(target).c_str(), kNobody, kNobody), 0);
             ownFolder(target);
             writeBinaryFile(target + ".dl/p.sha1", "planted");
             ASSERT_EQ(::chown((target + ".dl/p.sha1").c_str(), kThirdUser, kThirdUser), 0);
         },
         ".dl/p.sha1 belongs to another user", true},
    };
    int seed = 0;
    for (const Row& row : rows) {
        if (row.needsRoot && !canActAsAnotherUser()) {
            continue;
        }
        for (const bool resume : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (resume ? ", resumed" : ", restarted"));
            // Every run gets its own folder and other file, so nothing left by one run can affect
            // the next.
            ++seed;
            ASSERT_EQ(::mkdir(path("in-" + std::to_string(seed)).c_str(), 0755), 0);
            const std::string target = path("in-" + std::to_string(seed) + "/doc");
            const std::string other = path("other-" + std::to_string(seed));
            writeBinaryFile(other, precious);
            writeBinaryFile(target, "older copy");
            const std::string targetBefore = describeEntry(target);
            ASSERT_NO_FATAL_FAILURE(row.plant(target, other));
            // Both entries are described before the download starts and compared as one string at
            // the end, which shows a change to either of them.
            const std::string planted =
                describeEntry(target + ".dl") + " / " + describeEntry(target + ".dl/p.sha1");
            // Held open for reading, a FIFO would take what a faulty open wrote instead of blocking it.
            const int reader = ::open((target + ".dl/p.sha1").c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
            // Declared outside the try so that it outlives a throw from resume or restart and can
            // still be discarded. It stays null when the constructor is what throws.
            std::unique_ptr<PartFile> part;
            try {
                part = std::make_unique<PartFile>(target, "p.sha1");
                if (resume) {
                    part->resume();
                } else {
                    part->restart();
                }
                part->append("download", 8);
                part->moveToTarget();
                ADD_FAILURE() << "the download went ahead";
            } catch (const NimbException& error) {
                // Matching the path together with the reason makes sure the download failed on the
                // planted entry and not on something unrelated.
                EXPECT_THAT(error.getMessage(), ::testing::EndsWith(target + row.failure));
            }
            // A download that fails cleans up after itself: nothing it refused is removed.
            if (part) {
                // discard normally removes the part file and the side folder, so calling it after
                // a refusal tests that it spares entries the PartFile never accepted.
                part->discard();
            }
            part.reset();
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

// The counterpart of the planted entries: side folders that are accepted although their
// permissions are too wide. They must be narrowed to 0700, and the part file inside must still be
// resumed, not thrown away.
TEST_F(PartFileTest, TheUsersOwnSideFolderIsNarrowedToItsOwnerAndWhatItHoldsIsResumed) {
    struct Row {
        const char* name;
        mode_t mode;
        // The owner of the target's folder, the side folder and the part file (-1: the user).
        int owner;
    };
    const Row rows[] = {
        {"an older kit's folder that others may read", 0755, -1},
        // The umask 002 of a user with a group of their own.
        {"a folder its group may write", 0775, -1},
        {"a folder anyone may write", 0777, -1},
        {"a folder that makes its files the group's", 02775, -1},
        // As where a file system shows one owner for every file.
        {"a folder and a part file of the target folder's owner", 0755, static_cast<int>(kNobody)},
    };
    int seed = 0;
    for (const Row& row : rows) {
        if (row.owner >= 0 && !canActAsAnotherUser()) {
            continue;
        }
        SCOPED_TRACE(row.name);
        const std::string folder = path("kept-" + std::to_string(++seed));
        const std::string target = folder + "/doc.txt";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((target + ".dl").c_str(), 0700), 0);
        // mkdir's mode is cut down by the umask, so the row's exact bits are set with chmod; under
        // umask 022, for example, mkdir with 0777 would give 0755.
        ASSERT_EQ(::chmod((target + ".dl").c_str(), row.mode), 0);
        writeBinaryFile(target + ".dl/p.sha1", "first half, ");
        if (row.owner >= 0) {
            for (const std::string& name : {folder, target + ".dl", target + ".dl/p.sha1"}) {
                ASSERT_EQ(::chown(name.c_str(), static_cast<uid_t>(row.owner), static_cast<gid_t>(row.owner)),
                          0);
            }
        }
        {
            PartFile part(target, "p.sha1");
            // Checked before resume, so the constructor must already have done the narrowing. Only
            // the end of the description is compared because the owner differs between rows.
            EXPECT_THAT(describeEntry(target + ".dl"), ::testing::EndsWith(" 0700"));
            EXPECT_EQ(part.resume(), 12);
            ASSERT_TRUE(part.append("second half", 11));
            EXPECT_EQ(part.sha1Hex(), sha1HexOf("first half, second half"));
            part.moveToTarget();
        }
        EXPECT_EQ(readBinaryFile(target), "first half, second half");
        EXPECT_FALSE(pathExists(target + ".dl"));
    }

    // A new side folder and part file are made for the owner alone, whatever the umask.
    const mode_t before = ::umask(0);
    {
        // With a umask of 0 the system removes no permission bits, so 0700 and 0600 can only come
        // from the modes PartFile sets itself.
        PartFile part(path("new.txt"), "p.sha1");
        EXPECT_EQ(describeEntry(path("new.txt.dl")), ownEntry("folder", "0700"));
        part.restart();
        EXPECT_EQ(describeEntry(path("new.txt.dl/p.sha1")), ownEntry("file", "0600"));
        part.discard();
    }
    ::umask(before);
    EXPECT_FALSE(pathExists(path("new.txt.dl")));
}

// A cleanup that looked the side folder up by name again would follow the link made here and
// delete notes.sha1 from the user's other folder. Both ways of ending a download are tried, since
// each of them cleans up.
TEST_F(PartFileTest, TheCleanUpReachesOnlyTheSideFolderItHolds) {
    // Once the download holds its side folder, the name is changed to stand for another folder of
    // the user's that holds files with the part files' suffix.
    const std::string target = path("doc.txt");
    const std::string other = path("other");
    ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
    for (const bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "moved onto the target" : "discarded");
        writeBinaryFile(other + "/notes.sha1", "the user's own");
        PartFile part(target, "p.sha1");
        part.restart();
        ASSERT_TRUE(part.append("new content", 11));
        writeBinaryFile(target + ".dl/left.sha1", "an older try's");
        // The PartFile is still in use while its folder is renamed. From here on the folder it
        // holds is "moved", and the ".dl" name leads to "other".
        ASSERT_EQ(std::rename((target + ".dl").c_str(), path("moved").c_str()), 0);
        ASSERT_EQ(::symlink(other.c_str(), (target + ".dl").c_str()), 0);
        if (finished) {
            part.moveToTarget();
            EXPECT_EQ(readBinaryFile(target), "new content");
            EXPECT_FALSE(pathExists(path("moved/left.sha1"))) << "the held folder kept an older part file";
        } else {
            part.discard();
        }
        EXPECT_EQ(readBinaryFile(other + "/notes.sha1"), "the user's own");
        // The link now at the name is not the folder that was held, so it must be left in place;
        // Linux reports mode 0777 for symbolic links.
        EXPECT_EQ(describeEntry(target + ".dl"), ownEntry("link", "0777"));
        // Clears the names for the second round. This removes the link itself, not the folder it
        // points to, and "moved" has to go as well because a folder cannot be renamed onto one
        // that still has files in it.
        ASSERT_EQ(std::remove((target + ".dl").c_str()), 0);
        QDir(QString::fromStdString(path("moved"))).removeRecursively();
        std::remove(target.c_str());
    }
}

TEST_F(PartFileTest, AReplacedTargetKeepsItsPermissionsAndANewOneGetsThoseOfAnyNewFile) {
    struct Row {
        const char* name;
        int existing;  // the target's mode before; -1 for no target
        mode_t umask;
        bool othersTarget;
        const char* expected;
        // The target is the user's link to a file of the user's with the mode existing.
        bool link = false;
    };
    // New files start from 0666 less the umask: 022 gives 0644 and 077 gives 0600. The target with
    // mode 0640 is paired with umask 077 on purpose, since applying the umask to the kept mode
    // would turn it into 0600.
    const Row rows[] = {
        {"a private target", 0600, 022, false, "0600"},
        {"a target its group may read", 0640, 077, false, "0640"},
        {"a read-only target", 0444, 022, false, "0444"},
        {"a new target", -1, 022, false, "0644"},
        {"a new target under a strict umask", -1, 077, false, "0600"},
        // The link is replaced by the file; the file it named stays as it was.
        {"the user's link to a file of the user's", 0640, 022, false, "0640", true},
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
        const std::string named = target + "-named";
        if (row.existing >= 0) {
            // For the link row the older content and the mode go to the named file, and the target
            // becomes a link to it.
            const std::string file = row.link ? named : target;
            writeBinaryFile(file, "older copy");
            ASSERT_EQ(::chmod(file.c_str(), static_cast<mode_t>(row.existing)), 0);
            if (row.othersTarget) {
                ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
            }
            if (row.link) {
                ASSERT_EQ(::symlink(named.c_str(), target.c_str()), 0);
            }
        }
        // Set only after the older files exist, so that it bears on what PartFile creates and not
        // on the preparation.
        const mode_t before = ::umask(row.umask);
        {
            PartFile part(target, "p.sha1");
            part.restart();
            part.append("new content", 11);
            part.moveToTarget();
        }
        ::umask(before);
        EXPECT_EQ(readBinaryFile(target), "new content");
        // Describes the entry itself, so a target that was still a link would fail here even if
        // the content read through it were right.
        EXPECT_EQ(describeEntry(target), ownEntry("file", row.expected));
        if (row.link) {
            // Had the download been written through the link, this file would now hold the new
            // content.
            EXPECT_EQ(readBinaryFile(named), "older copy");
            EXPECT_EQ(describeEntry(named), ownEntry("file", row.expected));
        }
    }
}

}  // namespace
}  // namespace pellora
