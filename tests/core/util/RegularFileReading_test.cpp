// What the kit reads as a file: only a regular file, opened without ever blocking, and read in a
// loop that a stop query ends.
#include "core/util/FileUtil.h"
#include "core/util/StdioFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace pellora {
namespace {

class RegularFileReadingTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    QTemporaryDir dir_;
};

TEST_F(RegularFileReadingTest, OnlyARegularFileIsOpenedForReading) {
    const std::string regular = path("regular");
    std::ofstream(regular) << "bytes";
    // A FIFO with no writer would hold a blocking open for ever; /dev/zero never ends.
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string toZero = path("to-zero");
    ASSERT_EQ(::symlink("/dev/zero", toZero.c_str()), 0);
    const std::string toRegular = path("to-regular");
    ASSERT_EQ(::symlink(regular.c_str(), toRegular.c_str()), 0);

    struct Row {
        std::string path;
        bool opens;
    };
    const Row rows[] = {{regular, true},         {toRegular, true}, {fifo, false},
                        {"/dev/zero", false},    {toZero, false},   {dir_.path().toStdString(), false},
                        {path("missing"), false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        StdioFile file(row.path);
        EXPECT_EQ(file.open(kFileModeRead), row.opens);
        EXPECT_EQ(getFileSize(row.path), row.opens ? 5 : 0);
        EXPECT_EQ(readFileInChunks(
                      row.path, 4096, [](void*, const char*, int) {}, nullptr),
                  row.opens);
    }
    // Writing is not affected: a log or a part file is made as before.
    StdioFile made(path("made"));
    EXPECT_TRUE(made.open(kFileModeWrite));
}

TEST_F(RegularFileReadingTest, AStoppableReadAsksBeforeTheFirstBlockAndAboutEveryMegabyte) {
    const std::string file = path("three-megabytes");
    std::ofstream(file) << std::string(3 * 1024 * 1024, 'x');
    struct Row {
        int stopAtQuery;  // the query that says stop; 0: none does
        bool completes;
        long long bytesRead;
        int queries;
    };
    const Row rows[] = {
        {0, true, 3 * 1024 * 1024, 4},
        {1, false, 0, 1},
        {2, false, 1024 * 1024, 2},
        {3, false, 2 * 1024 * 1024, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stopAtQuery);
        long long read = 0;
        int queries = 0;
        const bool completed = readFileInChunks(
            file, 64 * 1024, [&read](void*, const char*, int length) { read += length; }, nullptr,
            [&] { return ++queries == row.stopAtQuery; });
        EXPECT_EQ(completed, row.completes);
        EXPECT_EQ(read, row.bytesRead);
        EXPECT_EQ(queries, row.queries);
    }
}

}  // namespace
}  // namespace pellora
