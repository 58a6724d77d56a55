/*
 * Compares the SHA-1 of files on disk with Qt's digest of the same bytes held in memory. The files
 * live in a temporary folder of the fixture, and a path that cannot be read as a file gives empty
 * text, which differs from the digest of an empty file.
 */
#include "core/crypto/FileDigest.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace pellora {
namespace {

class FileDigestTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    std::string write(const std::string& name, const std::string& content) {
        const std::string path = dir_.path().toStdString() + "/" + name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a caller reads it.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::string qtSha1Hex(const std::string& data) {
        return QCryptographicHash::hash(QByteArray(data.data(), static_cast<qsizetype>(data.size())),
                                        QCryptographicHash::Sha1)
            .toHex()
            .toStdString();
    }

    static std::string content(size_t size) {
        std::string text(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            // i * 37 alone repeats every 256 bytes; the added i >> 9 shifts the pattern every 512,
            // so a block read twice or out of order changes the digest.
            text[i] = static_cast<char>((i * 37 + (i >> 9)) & 0xFF);
        }
        return text;
    }

    QTemporaryDir dir_;
};

TEST_F(FileDigestTest, MatchesADigestOfTheWholeContent) {
    // Sizes just below, at and above 4096 catch mistakes at the edge of a read buffer of that
    // size.
    for (size_t size : {size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{8192}, size_t{100003}}) {
        const std::string data = content(size);
        const std::string path = write("file" + std::to_string(size), data);
        EXPECT_EQ(sha1HexOfFile(path), qtSha1Hex(data)) << size << " bytes";
    }
}

TEST_F(FileDigestTest, PublishedVectorAndEmptyFile) {
    EXPECT_EQ(sha1HexOfFile(write("million", std::string(1000000, 'a'))),
              "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(sha1HexOfFile(write("empty", "")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST_F(FileDigestTest, UnreadableGivesEmptyText) {
    EXPECT_EQ(sha1HexOfFile(dir_.path().toStdString() + "/missing"), "");
    EXPECT_EQ(sha1HexOfFile(dir_.path().toStdString()), "");
    EXPECT_EQ(sha1HexOfFile(""), "");
}

TEST_F(FileDigestTest, FullPathOfARelativePath) {
    const std::string data = content(5000);
    write("\xe4\xb8\xad.bin", data);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    // "sub" is never created, so the path has to be simplified before the file is opened.
    const std::string digest = sha1HexOfFullPath("sub/../\xe4\xb8\xad.bin");
    // The current folder belongs to the whole process, so it is restored before the result is
    // checked.
    QDir::setCurrent(previous);
    EXPECT_EQ(digest, qtSha1Hex(data));
}

}  // namespace
}  // namespace pellora
