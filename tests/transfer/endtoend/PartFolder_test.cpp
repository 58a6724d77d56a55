// Downloads into a folder that another local user may write (a shared folder, /tmp): what was
// planted where a download keeps its part file fails the download before the store is asked, and
// neither the planted thing nor any other file of the user's changes. A target keeps its
// permissions.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileTransferEndToEnd.h"
#include "support/TransferFixtures.h"

namespace pellora::test {
namespace {

constexpr uid_t kNobody = 65534;

class PartFolderEndToEnd : public FileTransferEndToEnd {
protected:
    // A store that serves content for every object of both buckets, and counts who asked.
    void SetUp() override {
        FileTransferEndToEnd::SetUp();
        for (const char* bucket : {kS3Bucket, kTq7Bucket}) {
            objects_.route(
                "GET", std::string("/") + bucket + "/*",
                [this](const RecordedRequest&) {
                    return StandInAnswer::text(200, content_, "application/octet-stream");
                },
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

    const std::string content_ = fileContent(20 * kKiB, 81);
    StandInService objects_;
    int seed_ = 0;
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
        {"a side folder others may write",
         [](const std::string& target, const std::string& name, const std::string&) {
             ownSideFolder(target);
             writeBinaryFile(target + ".dl/" + name, "planted");
             ASSERT_EQ(::chmod((target + ".dl").c_str(), 0777), 0);
         },
         ".dl may be written by other users", false},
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

}  // namespace
}  // namespace pellora::test
