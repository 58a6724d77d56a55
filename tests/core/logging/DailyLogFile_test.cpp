/*
 * Writes day log files through DefaultLogWriter into a temporary work folder and reads back the
 * bytes, names and modes left on disk. The path helpers are used twice over: one test checks their
 * results directly, and the rest use them to find the file that writeTo has just filled. The last
 * test takes the longer route, where lines logged between beginTaskLog and endTaskLog reach the
 * same kind of file through the configured work folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/config/NimbConfig.h"
#include "core/logging/DefaultLogWriter.h"
#include "core/logging/LogFiles.h"
#include "core/logging/LogSettings.h"
#include "core/logging/TaskLog.h"
#include "support/LogCapture.h"

namespace pellora {
namespace {

// Reads in binary so that the tests compare the real line ends. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Hidden files are listed too, so a leftover dot file would also break an exact comparison of the
// folder.
std::set<std::string> fileNames(const std::string& folder) {
    std::set<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden)) {
        names.insert(name.toStdString());
    }
    return names;
}

// ASSERT_EQ needs a void function, and its failure leaves only this helper, not the calling test.
void touch(const std::string& path, std::time_t modified) {
    // The unnamed stream closes at the end of this statement. The time must be set after that,
    // because a later flush would set the modification time back to now.
    std::ofstream(path, std::ios::binary) << "old\r\n";
    struct utimbuf times {
        modified, modified
    };
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

std::string today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

class DailyLogFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a usable folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string work() const { return dir_.path().toStdString() + "/"; }

    QTemporaryDir dir_;
};

TEST_F(DailyLogFileTest, LogFolderLiesBelowTheWorkFolderWithOrWithoutItsSeparator) {
    const std::string base = dir_.path().toStdString();
    EXPECT_EQ(logFolderPath(base + "/"), base + "/pelloralog/");
    EXPECT_EQ(logFolderPath(base), base + "/pelloralog/");
    // Nothing in the test made this folder, so asking for the path has created it.
    EXPECT_TRUE(QDir(QString::fromStdString(base + "/pelloralog")).exists());
    EXPECT_EQ(logFilePath(base + "/"), base + "/pelloralog/" + today() + ".log");

    // An empty work folder means the current directory, and the call creates a folder there. The
    // test therefore moves into the temporary directory first and moves back before that directory
    // is removed.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    EXPECT_EQ(logFolderPath(""), "./pelloralog/");
    QDir::setCurrent(current);
}

TEST_F(DailyLogFileTest, BlocksAreAppendedWithCrLfLineEnds) {
    // A line feed becomes CR LF both as a piece of its own and inside a piece, so "a\nb" is stored
    // as a\r\nb. Blocks follow each other with nothing added between them, within one call and
    // across calls.
    DefaultLogWriter::writeTo(
        work(), {{"-->task [1](task_dovi)", "\n", "a\nb", "\n", "<--task [1](task_dovi)", "\n", "\n"}});
    DefaultLogWriter::writeTo(work(), {{"second", "\n"}, {"third", "\n"}});
    EXPECT_EQ(readFile(logFilePath(work())),
              "-->task [1](task_dovi)\r\na\r\nb\r\n<--task [1](task_dovi)\r\n\r\nsecond\r\nthird\r\n");
}

TEST_F(DailyLogFileTest, FirstWriteOfADayKeepsTheSevenNewestFiles) {
    const std::string folder = logFolderPath(work());
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> old;
    // Day 1 makes old-9.log, the newest, and day 9 makes old-1.log, the oldest.
    for (int day = 1; day <= 9; ++day) {
        // Names do not decide: the oldest file carries the name that sorts last.
        const std::string name = "old-" + std::to_string(10 - day) + ".log";
        touch(folder + name, now - day * 86400);
        old.push_back(name);
    }
    // The limit is not confined to log names: this file is older than the others and is expected
    // to go as well.
    touch(folder + "notes.txt", now - 20 * 86400);

    DefaultLogWriter::writeTo(work(), {{"today", "\n"}});
    // Seven files remain, counting the new one: today's plus old-9.log down to old-4.log.
    std::set<std::string> expected{today() + ".log"};
    for (int i = 0; i < 6; ++i) {
        expected.insert(old[i]);  // the six newest old files
    }
    EXPECT_EQ(fileNames(folder), expected);

    // Later writes of the same day delete nothing.
    touch(folder + "older.log", now - 30 * 86400);
    DefaultLogWriter::writeTo(work(), {{"again", "\n"}});
    expected.insert("older.log");
    EXPECT_EQ(fileNames(folder), expected);
}

// The logs hold request dumps: only their owner may read them, whatever the umask, also when an
// older version left the folder and the day's file more open.
TEST_F(DailyLogFileTest, FolderAndFilesAreTheOwnersOnly) {
    for (const bool leftOpen : {false, true}) {
        QTemporaryDir dir;
        const std::string work = dir.path().toStdString() + "/";
        // With a zero umask the system takes no permission bits away, so the modes checked below
        // come from the writer alone.
        const mode_t previous = umask(0);
        if (leftOpen) {
            // The folder has to be made before logFilePath is called, or mkdir could fail because
            // it already exists.
            ASSERT_EQ(mkdir((work + "pelloralog").c_str(), 0777), 0);
            std::ofstream(logFilePath(work), std::ios::binary) << "old\r\n";
            ASSERT_EQ(chmod(logFilePath(work).c_str(), 0666), 0);
        }
        DefaultLogWriter::writeTo(work, {{"private", "\n"}});
        umask(previous);

        struct stat folder {};
        struct stat file {};
        ASSERT_EQ(stat((work + "pelloralog").c_str(), &folder), 0);
        ASSERT_EQ(stat(logFilePath(work).c_str(), &file), 0);
        EXPECT_EQ(folder.st_mode & 0777, 0700u) << leftOpen;
        EXPECT_EQ(file.st_mode & 0777, 0600u) << leftOpen;
        // Tightening the modes must not cost content: the old line stays and the new one is
        // appended.
        EXPECT_EQ(readFile(logFilePath(work)), leftOpen ? "old\r\nprivate\r\n" : "private\r\n");
    }
}

TEST_F(DailyLogFileTest, UnopenableFileLosesTheBatchOnly) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(logFilePath(work()))));  // a folder in the file's place
    EXPECT_NO_THROW(DefaultLogWriter::writeTo(work(), {{"lost", "\n"}}));
    // rmdir removes only an empty folder, so this also shows that the failed write put nothing
    // inside it.
    ASSERT_TRUE(QDir().rmdir(QString::fromStdString(logFilePath(work()))));
    DefaultLogWriter::writeTo(work(), {{"kept", "\n"}});
    EXPECT_EQ(readFile(logFilePath(work())), "kept\r\n");
}

TEST_F(DailyLogFileTest, FailedTaskReachesTheDayFileOfTheConfiguredWorkFolder) {
    NimbConfig::instance().setWorkFolder(dir_.path().toStdString());
    test::LogCapture log(std::make_shared<DefaultLogWriter>());
    setLogThreshold(1);
    beginTaskLog(77, "task_account", false);
    // Level 0 is below the threshold of 1, yet this line is written, because the level 1 line
    // after it brings out the whole task block. Task 78 has no such line and leaves nothing.
    logLine("time waited:3ms", 0);
    logLine("on task fail:-{", 1);
    endTaskLog();
    beginTaskLog(78, "task_account", false);
    logLine("only information", 0);
    endTaskLog();
    ASSERT_TRUE(log.sync());

    const std::string text = readFile(logFilePath(work()));
    EXPECT_NE(text.find("-->task [77](task_account)\r\ntime waited:3ms\r\non task fail:-{\r\n"
                        "<--task [77](task_account)\r\n\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("only information"), std::string::npos);
}

}  // namespace
}  // namespace pellora
