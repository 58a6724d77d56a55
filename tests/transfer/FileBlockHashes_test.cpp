/*
 * Checks FileBlockHashes against digests that Qt computes separately over the same bytes. The
 * tests write generated data to one file in a temporary folder, pass its path to compute, and read
 * back the block list and the whole-file SHA-1. They also cover paths that cannot be read, and
 * what a holder answers after its content has been moved out.
 */
#include "transfer/FileBlockHashes.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <type_traits>
#include <utility>

#include "core/json/JsonGetters.h"
#include "core/transport/NimbException.h"

namespace pellora {
namespace {

constexpr size_t kBlock = FileBlockHashes::kBlockSize;

std::string hexOf(const std::string& data, QCryptographicHash::Algorithm algorithm) {
    return QCryptographicHash::hash(QByteArray(data.data(), static_cast<qsizetype>(data.size())), algorithm)
        .toHex()
        .toStdString();
}

std::string content(size_t size) {
    std::string text(size, '\0');
    // The shifted term adds one every 2048 bytes, so neighbouring runs differ: byte 0 is 0, while
    // byte 2048 is 1, because 2048 * 131 is a multiple of 256.
    for (size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>((i * 131 + (i >> 11)) & 0xFF);
    }
    return text;
}

class FileBlockHashesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    std::string write(const std::string& data) {
        const std::string path = dir_.path().toStdString() + "/upload.bin";
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the path is returned.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
        return path;
    }

    QTemporaryDir dir_;
};

// Each block is checked against Qt's digests of the same byte range, so a block cut at the wrong
// place, a digest of the wrong bytes or a lost tail all show.
TEST_F(FileBlockHashesTest, BlocksCoverTheFileIn4MiBStepsWithTheirDigests) {
    const size_t sizes[] = {0, 1, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 5};
    for (const size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string data = content(size);
        const FileBlockHashes hashes = FileBlockHashes::compute(write(data));

        const JsonQtValue& blocks = hashes.getBlockInfos();
        ASSERT_TRUE(blocks.isArray());
        // Rounds up: size 0 gives no blocks, kBlock gives one, kBlock + 1 gives two and 3 * kBlock
        // + 5 gives four.
        ASSERT_EQ(blocks.size(), (size + kBlock - 1) / kBlock);
        size_t offset = 0;
        for (const JsonQtValue& block : blocks) {
            // substr stops at the end of the data, so the last piece may be shorter than kBlock.
            const std::string piece = data.substr(offset, kBlock);
            EXPECT_EQ(getJsonString(block, "sha1"), hexOf(piece, QCryptographicHash::Sha1));
            EXPECT_EQ(getJsonString(block, "md5"), hexOf(piece, QCryptographicHash::Md5));
            EXPECT_EQ(getJsonInt64(block, "size"), static_cast<long long>(piece.size()));
            offset += piece.size();
        }
        EXPECT_EQ(offset, size);
        EXPECT_EQ(hashes.getFileSha1(), hexOf(data, QCryptographicHash::Sha1));
    }
}

TEST_F(FileBlockHashesTest, AFileThatCannotBeReadFailsInsteadOfHashingNothing) {
    EXPECT_THROW(FileBlockHashes::compute(dir_.path().toStdString() + "/missing.bin"), NimbException);
    // On Linux a folder can be opened for reading but not read, so this reaches a later failure
    // than the missing file does.
    EXPECT_THROW(FileBlockHashes::compute(dir_.path().toStdString()), NimbException);
}

TEST_F(FileBlockHashesTest, AHolderMovedFromAnswersEmpty) {
    FileBlockHashes hashes = FileBlockHashes::compute(write("abc"));
    FileBlockHashes taken = std::move(hashes);

    EXPECT_EQ(taken.getBlockInfos().size(), 1u);
    EXPECT_EQ(taken.getFileSha1(), hexOf("abc", QCryptographicHash::Sha1));
    EXPECT_TRUE(hashes.getBlockInfos().isArray());  // NOLINT(bugprone-use-after-move): what is tested
    EXPECT_EQ(hashes.getBlockInfos().size(), 0u);
    EXPECT_EQ(hashes.getFileSha1(), "");

    static_assert(!std::is_copy_constructible_v<FileBlockHashes>);
    static_assert(!std::is_copy_assignable_v<FileBlockHashes>);
}

}  // namespace
}  // namespace pellora
