// Downloads into a folder that another local user may write (a shared folder, /tmp): what was
// planted where a download keeps its part file fails the download before the store is asked, and
// neither the planted thing nor any other file of the user's changes. A target keeps its
// permissions. The user's own side folder is used whatever its modes, also on file systems that
// keep no modes or owners of their own (a FAT or NTFS stick, a network share).
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "FileTransferEndToEnd.h"
#include "support/ShownFolder.h"
#include "support/TransferFixtures.h"

namespace pellora::test {
namespace {

constexpr uid_t kNobody = 65534;

class PartFolderEndToEnd : public FileTransferEndToEnd {
protected:
    // A store that serves content for every object of both buckets (from where a range asks), and
    // counts who asked.
    void SetUp() override {
        FileTransferEndToEnd::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        for (const char* bucket : {kS3Bucket, kTq7Bucket}) {
            objects_.route(
                "GET", std::string("/") + bucket + "/*",
                [this](const RecordedRequest& request) { return serve(request); },
                StandInService::Auth::Unsigned);
        }
        DoviStores s = stores("tq7");
        s.s3Url = objects_.url();
        s.tq7Url = objects_.url();
        files_->setStores(s);
    }

    // A file of content in store ("s3" or "tq7"), as the document service describes it; its id.
    std::string describeFile(const std::string& store) {
        DoviStoredFile stored;
        stored.store = store;
        stored.key = "object-" + std::to_string(++seed_);
        stored.sha1 = sha1HexOf(content_);
        stored.md5 = md5HexOf(content_);
        stored.size = static_cast<long long>(content_.size());
        const std::string id = std::to_string(8100 + seed_);
        files_->addFile(id, stored);
        return id;
    }

    // The name of the part file a download from store keeps in the side folder.
    std::string partName(const std::string& store) const {
        return store == "s3" ? "s3.part" : sha1HexOf(content_) + ".sha1";
    }

    static std::string download(bool v3, const std::string& id, const std::string& path) {
        const auto callback = std::make_shared<DownloadCallback>();
        return v3 ? downloadV3(id, path, callback) : downloadV1(id, path, callback);
    }

    // Where the store's answers begin ("bytes=N-" as asked; "" for the whole), and how target's side
    // folder looked when each was asked for, since watch(target).
    void watch(const std::string& target) {
        std::lock_guard<std::mutex> hold(lock_);
        watched_ = target;
        ranges_.clear();
        sideFolders_.clear();
    }
    std::vector<std::string> ranges() const {
        std::lock_guard<std::mutex> hold(lock_);
        return ranges_;
    }
    std::vector<std::string> sideFolders() const {
        std::lock_guard<std::mutex> hold(lock_);
        return sideFolders_;
    }

    const std::string content_ = fileContent(20 * kKiB, 81);
    StandInService objects_;
    int seed_ = 0;

private:
    StandInAnswer serve(const RecordedRequest& request) {
        std::lock_guard<std::mutex> hold(lock_);
        const std::string range = request.header("Range");
        ranges_.push_back(range);
        if (!watched_.empty()) {
            sideFolders_.push_back(describeEntry(watched_ + ".dl"));
        }
        // The service cuts the range asked for out of the whole body (and names it); the status
        // says that it is a part.
        return StandInAnswer::text(range.empty() ? 200 : 206, content_, "application/octet-stream");
    }

    mutable std::mutex lock_;
    std::string watched_;
    std::vector<std::string> ranges_;
    std::vector<std::string> sideFolders_;
};

struct Plant {
    const char* name;
    // Plants it in target's side folder, where the download's part file is name; other is a file
    // of the user's.
    std::function<void(const std::string& target, const std::string& name, const std::string& other)> plant;
    // How the failure ends.
    std::string failure;
    bool needsAnotherUser;
};

void ownSideFolder(const std::string& target) {
    ASSERT_EQ(::mkdir((target + ".dl").c_str(), 0700), 0);
}

const std::vector<Plant>& plants() {
    static const std::vector<Plant> rows = {
        {"a part file linked to another file of the user's",
         [](const std::string& target, const std::string& name, const std::string& other) {
             ownSideFolder(target);
             ASSERT_EQ(::symlink(other.c_str(), (target + ".dl/" + name).c_str()), 0);
         },
         " is a link", false},
        {"a part file that is a FIFO",
         [](const std::string& target, const std::string& name, const std::string&) {
             ownSideFolder(target);
             ASSERT_EQ(::mkfifo((target + ".dl/" + name).c_str(), 0600), 0);
         },
         " is not a regular file", false},
        {"a part file linked to /dev/zero",
         [](const std::string& target, const std::string& name, const std::string&) {
             ownSideFolder(target);
             ASSERT_EQ(::symlink("/dev/zero", (target + ".dl/" + name).c_str()), 0);
         },
         " is a link", false},
        {"a side folder of another user",
         [](const std::string& target, const std::string& name, const std::string&) {
             ownSideFolder(target);
             writeBinaryFile(target + ".dl/" + name, "planted");
             ASSERT_EQ(::chown((target + ".dl").c_str(), kNobody, kNobody), 0);
         },
         ".dl belongs to another user", true},
    };
    return rows;
}

TEST_F(PartFolderEndToEnd, WhatWasPlantedForThePartFileFailsTheDownloadBeforeTheStoreIsAsked) {
    const std::string precious = "the user's own notes";
    for (const Plant& row : plants()) {
        // Only root makes a folder of another user here.
        if (row.needsAnotherUser && ::geteuid() != 0) {
            continue;
        }
        for (const char* store : {"s3", "tq7"}) {
            for (const bool v3 : {false, true}) {
                SCOPED_TRACE(std::string(row.name) + ", " + store + (v3 ? " V3" : " V1"));
                const std::string target = local("planted-" + std::to_string(++seed_));
                const std::string other = local("other-" + std::to_string(seed_));
                writeBinaryFile(other, precious);
                writeBinaryFile(target, "the older copy");
                const std::string targetBefore = describeEntry(target);
                const std::string part = target + ".dl/" + partName(store);
                ASSERT_NO_FATAL_FAILURE(row.plant(target, partName(store), other));
                const std::string planted = describeEntry(target + ".dl") + " / " + describeEntry(part);
                // A faulty open of a FIFO for writing goes on instead of waiting for a reader.
                const int reader = ::open(part.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
                const size_t asked = objects_.requestCount();

                const std::string outcome = download(v3, describeFile(store), target);
                if (reader >= 0) {
                    ::close(reader);
                }
                EXPECT_THAT(outcome, ::testing::StartsWith("failed 0 : the download ")) << outcome;
                EXPECT_THAT(outcome, ::testing::HasSubstr(target + ".dl")) << outcome;
                EXPECT_THAT(outcome, ::testing::EndsWith(row.failure)) << outcome;
                EXPECT_EQ(objects_.requestCount(), asked) << "the store was asked";
                EXPECT_TRUE(readBinaryFile(other) == precious) << "the user's other file changed";
                EXPECT_EQ(describeEntry(target + ".dl") + " / " + describeEntry(part), planted);
                // (Read only while it is a file: a FIFO moved there would block the read.)
                EXPECT_EQ(describeEntry(target), targetBefore);
                if (describeEntry(target) == targetBefore) {
                    EXPECT_EQ(readBinaryFile(target), "the older copy");
                }
            }
        }
    }
}

TEST_F(PartFolderEndToEnd, APrivateTargetStaysPrivateAndANewOneIsMadeLikeAnyNewFile) {
    const mode_t umask = ::umask(022);
    ::umask(umask);
    for (const char* store : {"s3", "tq7"}) {
        for (const bool v3 : {false, true}) {
            SCOPED_TRACE(std::string(store) + (v3 ? " V3" : " V1"));
            const std::string replaced = local("private-" + std::to_string(++seed_));
            writeBinaryFile(replaced, "the older copy");
            ASSERT_EQ(::chmod(replaced.c_str(), 0600), 0);
            EXPECT_EQ(download(v3, describeFile(store), replaced), "done");
            EXPECT_TRUE(readBinaryFile(replaced) == content_) << "the target lacks the content";
            EXPECT_EQ(describeEntry(replaced), ownEntry("file", "0600"));

            const std::string made = local("new-" + std::to_string(seed_));
            EXPECT_EQ(download(v3, describeFile(store), made), "done");
            EXPECT_TRUE(readBinaryFile(made) == content_) << "the new target lacks the content";
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", 0666U & ~static_cast<unsigned>(umask));
            EXPECT_EQ(describeEntry(made), ownEntry("file", mode));
            EXPECT_FALSE(pathExists(made + ".dl"));
        }
    }
}

// What an interrupted download left: the first half of the content in the side folder of target,
// which has the permission bits mode.
void leaveHalf(const std::string& target, const std::string& name, const std::string& content, mode_t mode) {
    ASSERT_EQ(::mkdir((target + ".dl").c_str(), 0700), 0);
    if (mode != 0700) {
        ASSERT_EQ(::chmod((target + ".dl").c_str(), mode), 0);
    }
    writeBinaryFile(target + ".dl/" + name, content.substr(0, content.size() / 2));
}

TEST_F(PartFolderEndToEnd, TheUsersOwnSideFolderIsNarrowedToItsOwnerAndWhatItHoldsIsResumed) {
    // Left by an older kit, or under the umask 002 of a user with a group of their own.
    for (const mode_t mode : {0775, 0777}) {
        for (const char* store : {"s3", "tq7"}) {
            for (const bool v3 : {false, true}) {
                SCOPED_TRACE(std::string(mode == 0775 ? "0775" : "0777") + ", " + store +
                             (v3 ? " V3" : " V1"));
                const std::string target = local("left-" + std::to_string(++seed_));
                ASSERT_NO_FATAL_FAILURE(leaveHalf(target, partName(store), content_, mode));
                watch(target);

                EXPECT_EQ(download(v3, describeFile(store), target), "done");
                EXPECT_TRUE(readBinaryFile(target) == content_) << "the target lacks the content";
                EXPECT_EQ(sideFolders(), std::vector<std::string>{ownEntry("folder", "0700")})
                    << "the side folder was not narrowed before the store was asked";
                // The S3-style download starts again; the ranged one asks for what was missing.
                const std::string rest = "bytes=" + std::to_string(content_.size() / 2) + "-";
                EXPECT_EQ(ranges(), std::vector<std::string>{std::string(store) == "s3" ? "" : rest});
                EXPECT_FALSE(pathExists(target + ".dl"));
            }
        }
    }
}

// How a file system that keeps no modes or owners of its own shows a folder, through bindfs.
struct Modeless {
    const char* name;
    std::vector<std::string> options;
};

const std::vector<Modeless>& modelessFileSystems() {
    static const std::vector<Modeless> rows = {
        {"one that refuses a change of modes, as FAT does", {"--perms=0755", "--chmod-deny"}},
        {"one that shows everything as anyone's and takes a change of modes to no effect, as NTFS "
         "without permissions does",
         {"--perms=0777", "--chmod-ignore"}},
        {"one that shows every file as another user's, as a share mounted for one user does",
         {"--force-user=65534", "--force-group=65534", "--perms=0755", "--chown-ignore", "--chmod-ignore"}},
    };
    return rows;
}

TEST_F(PartFolderEndToEnd, DownloadsOntoFileSystemsThatKeepNoModesOrOwnersSucceedAndResume) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root mounts the file systems here";
    }
    // All mounted at once, as a stick and a share may be: each is a file system of its own.
    std::vector<std::unique_ptr<ShownFolder>> mounted;
    std::vector<std::string> shownAt;
    for (const Modeless& system : modelessFileSystems()) {
        const std::string backing = local("backing-" + std::to_string(shownAt.size()));
        const std::string shown = local("shown-" + std::to_string(shownAt.size()));
        ASSERT_EQ(::mkdir(backing.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(shown.c_str(), 0755), 0);
        mounted.push_back(std::make_unique<ShownFolder>(backing, shown, system.options));
        ASSERT_EQ(mounted.back()->failure(), "") << system.name;
        shownAt.push_back(shown);
    }
    const std::string said = " cannot be made its owner's alone on its file system";
    for (size_t i = 0; i < shownAt.size(); ++i) {
        SCOPED_TRACE(modelessFileSystems()[i].name);
        const std::string& shown = shownAt[i];
        for (const char* store : {"s3", "tq7"}) {
            for (const bool v3 : {false, true}) {
                SCOPED_TRACE(std::string(store) + (v3 ? " V3" : " V1"));
                const std::string made = shown + "/new-" + std::to_string(++seed_);
                EXPECT_EQ(download(v3, describeFile(store), made), "done");
                EXPECT_TRUE(readBinaryFile(made) == content_) << "the new target lacks the content";
                EXPECT_FALSE(pathExists(made + ".dl"));

                const std::string replaced = shown + "/older-" + std::to_string(seed_);
                writeBinaryFile(replaced, "the older copy");
                EXPECT_EQ(download(v3, describeFile(store), replaced), "done");
                EXPECT_TRUE(readBinaryFile(replaced) == content_) << "the target lacks the content";

                const std::string resumed = shown + "/resumed-" + std::to_string(seed_);
                ASSERT_NO_FATAL_FAILURE(leaveHalf(resumed, partName(store), content_, 0700));
                watch(resumed);
                EXPECT_EQ(download(v3, describeFile(store), resumed), "done");
                EXPECT_TRUE(readBinaryFile(resumed) == content_) << "the resumed target lacks the content";
                const std::string rest = "bytes=" + std::to_string(content_.size() / 2) + "-";
                EXPECT_EQ(ranges(), std::vector<std::string>{std::string(store) == "s3" ? "" : rest});
                EXPECT_FALSE(pathExists(resumed + ".dl"));
            }
        }
    }
    // The log says once for each of them that its side folders are used as it shows them.
    const auto lines = [&](const std::string& shown) {
        std::istringstream log(dayLog());
        int count = 0;
        for (std::string line; std::getline(log, line);) {
            if (line.find("the download folder " + shown + "/") != std::string::npos &&
                line.find(said) != std::string::npos) {
                ++count;
            }
        }
        return count;
    };
    const auto allSaid = [&] {
        for (const std::string& shown : shownAt) {
            if (lines(shown) == 0) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(waitForFolderChange(workFolder() + "/pelloralog", allSaid, 60000)) << dayLog();
    for (size_t i = 0; i < shownAt.size(); ++i) {
        EXPECT_EQ(lines(shownAt[i]), 1) << modelessFileSystems()[i].name << "\n" << dayLog();
    }
}

}  // namespace
}  // namespace pellora::test
