/*
 * Writes through the log class into files below a temporary folder and compares the bytes that end
 * up on disk. The stamp comes from a clock function handed to the constructor, so a fixed time
 * makes whole files comparable; without one, only the end of a line can be checked.
 */
#include "engine/DetectLog.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "DetectTestSupport.h"

namespace pellora::detect {
namespace {

using test::readFile;

// Month, day, hour, minute and second all have one digit, so a stamp that lost its zero padding
// would show: 9:3:7 must be written as 09:03:07.
const QDateTime kStamp(QDate(2024, 5, 1), QTime(9, 3, 7));

TEST(DetectLog, WritesStampedLinesAndMarkersWithCrLf) {
    QTemporaryDir folder;
    const DetectLog log(folder.filePath("detect_log.txt"), [] { return kStamp; });
    log.writeStart();
    log.writeLine(QString::fromUtf8("注册表正常"));
    // An empty text gives a bare line end without a stamp; the end marker is followed by such a
    // blank line too.
    log.writeLine(QString());
    log.writeEnd();
    EXPECT_EQ(readFile(log.path()), QByteArray("2024-05-01 09:03:07 : <开始检测>\r\n"
                                               "2024-05-01 09:03:07 : 注册表正常\r\n"
                                               "\r\n"
                                               "2024-05-01 09:03:07 : <结束检测>\r\n"
                                               "\r\n"));
}

TEST(DetectLog, AppendsToWhatEarlierRunsWrote) {
    QTemporaryDir folder;
    const QString path = folder.filePath("detect_log.txt");
    ASSERT_TRUE(test::writeFile(path, "earlier run\r\n"));
    DetectLog(path, [] { return kStamp; }).writeLine("next");
    // A new object on the same path must add to the file, not start it afresh; its clock is one
    // second on, hence 09:03:08.
    DetectLog(path, [] { return kStamp.addSecs(1); }).writeLine("after");
    EXPECT_EQ(readFile(path), QByteArray("earlier run\r\n"
                                         "2024-05-01 09:03:07 : next\r\n"
                                         "2024-05-01 09:03:08 : after\r\n"));
}

TEST(DetectLog, EnsureFileCreatesAnEmptyFileOnce) {
    QTemporaryDir folder;
    const DetectLog log(folder.filePath("detect_log.txt"));
    log.ensureFile();
    EXPECT_TRUE(QFile::exists(log.path()));
    log.writeLine("kept");
    // The second call finds a file with content and must leave it as it is.
    log.ensureFile();
    EXPECT_TRUE(readFile(log.path()).endsWith(" : kept\r\n"));
}

TEST(DetectLog, LineWithoutFolderIsDroppedQuietly) {
    QTemporaryDir folder;
    // The subfolder is never created, so the file cannot be opened; the write has to return
    // without throwing and without making the folder.
    const DetectLog log(folder.filePath("missing/detect_log.txt"));
    log.writeStart();
    EXPECT_FALSE(QFile::exists(log.path()));
}

}  // namespace
}  // namespace pellora::detect
