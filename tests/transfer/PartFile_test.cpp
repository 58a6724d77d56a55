#include "transfer/PartFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/transport/NimbException.h"
#include "support/TransferFixtures.h"

namespace pellora {
namespace {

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

}  // namespace
}  // namespace pellora
