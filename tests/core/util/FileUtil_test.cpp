/*
 * Runs the file helpers on real files: StdioFile as an open stream, the free functions that size,
 * write, read in chunks and delete, and LocalPath for absolute paths and renaming. Most tests get
 * a fresh temporary folder from FileTestBase and check results through its put(), get() and
 * exists(), which use only the standard library and stat(), so that the code under test is not its
 * own witness. Tests that change process-wide state, the umask or the temp-folder variables, put
 * it back before the next case.
 */
#include "core/util/FileUtil.h"
#include "core/util/LocalPath.h"
#include "core/util/StdioFile.h"
#include "core/util/TextUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace pellora {
namespace {

// One fixture for three suites: the aliases below only give each subject its own suite name. The
// folder and whatever a test leaves in it go when dir_ is destroyed.
class FileTestBase : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    std::string path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

    static void put(const std::string& path, const std::string& content) {
        std::ofstream out(path, std::ios::binary);
        out << content;
    }

    static std::string get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static bool exists(const std::string& path) {
        struct stat info {};
        // stat() follows links, so a link whose target is gone counts as missing.
        return stat(path.c_str(), &info) == 0;
    }

    static std::string pattern(size_t size) {
        std::string text(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            // The i / 7 term breaks the 256-byte cycle that i * 131 alone would have: byte 0 is 0
            // and byte 256 is 36. The text repeats only after 896 bytes, which divides neither
            // 3000 nor 4096, so swapped or repeated blocks show up in a comparison.
            text[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
        }
        return text;
    }

    QTemporaryDir dir_;
};

using StdioFileTest = FileTestBase;

TEST_F(StdioFileTest, ModeValuesChooseTheStdioMode) {
    const std::string existing = path("existing");
    put(existing, "data");
    struct Case {
        FileOpenMode mode;
        bool opens;
    };
    // 1, 2, 3, 4 and 7 open, alone or with 16 added (17 to 20 and 23). 16 by itself does not, and
    // neither does 0x21, which is 1 plus 32: that extra bit is refused, not masked off.
    const Case cases[] = {{1, true},  {2, true},  {3, true},   {4, true},    {7, true},  {17, true},
                          {18, true}, {19, true}, {20, true},  {23, true},   {0, false}, {5, false},
                          {6, false}, {8, false}, {16, false}, {0x21, false}};
    for (const Case& c : cases) {
        // Writing modes truncate: give every case its own file that already exists.
        const std::string file = path("mode" + std::to_string(c.mode));
        put(file, "data");
        StdioFile stdio(file);
        EXPECT_EQ(stdio.open(c.mode), c.opens) << "mode " << c.mode;
        EXPECT_EQ(stdio.getFile() != nullptr, c.opens) << "mode " << c.mode;
    }
}

TEST_F(StdioFileTest, RefusesEmptyPathMissingFileAndFolders) {
    StdioFile empty;
    EXPECT_FALSE(empty.open(kFileModeWrite));
    StdioFile missing(path("missing"));
    EXPECT_FALSE(missing.open(kFileModeRead));
    // On Linux fopen() can open a folder for reading and only the first read fails, so the refusal
    // at open has to come from a check of its own.
    StdioFile folder(dir_.path().toStdString());
    EXPECT_FALSE(folder.open(kFileModeRead));
    EXPECT_FALSE(folder.isOpen());
}

TEST_F(StdioFileTest, WriteReadSeekAndSize) {
    const std::string file = path("content.bin");
    StdioFile out(file);
    ASSERT_TRUE(out.open(kFileModeWrite));
    FILE* stream = out.getFile();
    EXPECT_TRUE(out.open(kFileModeRead));  // already open: stays as it is
    EXPECT_EQ(out.getFile(), stream);
    EXPECT_EQ(out.write("hello world", 11), 11);
    // The bytes may still be in the stdio buffer, and size() has to count them all the same.
    EXPECT_EQ(out.size(), 11);
    EXPECT_EQ(out.close(), 0);
    EXPECT_EQ(get(file), "hello world");

    StdioFile in(file);
    ASSERT_TRUE(in.open(kFileModeRead));
    // Offsets count from the start: position 3 of "hello world" gives "lo" below, and position 6
    // leaves 5 bytes for a request of 16, so that read returns 5 and the next one 0.
    in.seek(3);
    EXPECT_EQ(in.size(), 11);
    char buffer[16] = {};
    // size() leaves the position where it was.
    EXPECT_EQ(in.read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "lo");
    in.seek(6);
    EXPECT_EQ(in.read(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(in.read(buffer, sizeof buffer), 0);
}

TEST_F(StdioFileTest, AppendModeAppends) {
    const std::string file = path("log.txt");
    put(file, "one\r\n");
    StdioFile log(file);
    ASSERT_TRUE(log.open(kFileModeAppend));
    EXPECT_EQ(log.write("two\r\n", 5), 5);
    log.close();
    EXPECT_EQ(get(file), "one\r\ntwo\r\n");
}

TEST_F(StdioFileTest, ClosedFileDoesNothing) {
    StdioFile file(path("never-opened"));
    char buffer[4];
    EXPECT_EQ(file.read(buffer, 4), 0);
    EXPECT_EQ(file.write("abcd", 4), 0);
    EXPECT_EQ(file.size(), 0);
    file.seek(10);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(file.getFile(), nullptr);
    EXPECT_FALSE(exists(path("never-opened")));
}

TEST_F(StdioFileTest, SetPathClosesTheOpenFile) {
    const std::string first = path("first");
    StdioFile file(first);
    ASSERT_TRUE(file.open(kFileModeWrite));
    file.write("abc", 3);
    file.setPath(path("second"));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.getPath(), path("second"));
    // The buffered bytes were flushed by the close.
    EXPECT_EQ(get(first), "abc");
}

TEST_F(StdioFileTest, SizeBeyondFourGigabytes) {
    const std::string file = path("sparse");
    // 5 GiB plus 3 bytes is 5368709123; cut to 32 bits it would read 1073741827, so a narrow type
    // anywhere on the way shows. truncate() extends the file with a hole, which takes almost no
    // disk space on file systems that support sparse files.
    const off_t size = (5LL << 30) + 3;
    put(file, "");
    ASSERT_EQ(truncate(file.c_str(), size), 0);
    StdioFile stdio(file);
    ASSERT_TRUE(stdio.open(kFileModeRead));
    EXPECT_EQ(stdio.size(), size);
    EXPECT_EQ(getFileSize(file), size);
}

TEST_F(StdioFileTest, LongPathOpensForWriting) {
    const std::string folder = path(std::string(100, 'a') + "/" + std::string(100, 'b'));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string file = folder + "/" + std::string(120, 'c') + ".txt";
    ASSERT_GE(file.size(), 300u);
    StdioFile stdio(file);
    ASSERT_TRUE(stdio.open(kFileModeWrite));
    EXPECT_EQ(stdio.write("x", 1), 1);
    stdio.close();
    EXPECT_EQ(get(file), "x");
}

using FileUtilTest = FileTestBase;

TEST_F(FileUtilTest, GetFileSize) {
    const std::string file = path("sized");
    put(file, pattern(12345));
    put(path("empty"), "");
    EXPECT_EQ(getFileSize(file), 12345);
    EXPECT_EQ(getFileSize(LocalPath(file)), 12345);
    EXPECT_EQ(getFileSize(path("empty")), 0);
    // A missing file and a folder both give 0, the same as an empty file, so the size alone does
    // not tell whether a file is there.
    EXPECT_EQ(getFileSize(path("missing")), 0);
    EXPECT_EQ(getFileSize(dir_.path().toStdString()), 0);
}

TEST_F(FileUtilTest, WriteFileWritesOnceAndReportsTheCount) {
    const std::string file = path("written");
    EXPECT_EQ(writeFile(file, "abc", 3, kFileModeWrite), 3);
    EXPECT_EQ(writeFile(file, "def", 3, kFileModeAppend), 3);
    EXPECT_EQ(get(file), "abcdef");
    EXPECT_EQ(writeFile(file, "xy", 2, kFileModeWrite), 2);
    EXPECT_EQ(get(file), "xy");
    EXPECT_EQ(writeFile(path("no-such-folder/file"), "abc", 3, kFileModeWrite), 0);
    // Writing nothing returns 0, as a failure does, but it still creates the file.
    EXPECT_EQ(writeFile(path("zero"), "", 0, kFileModeWrite), 0);
    EXPECT_TRUE(exists(path("zero")));
}

TEST_F(FileUtilTest, WriteFileWithRetry) {
    const std::string file = path("retried");
    const std::string data = pattern(100000);
    EXPECT_EQ(writeFileWithRetry(file, data, kFileModeWrite), 100000);
    EXPECT_TRUE(get(file) == data);
    EXPECT_EQ(writeFileWithRetry(file, "tail", 4, kFileModeAppend), 4);
    EXPECT_EQ(getFileSize(file), 100004);
    EXPECT_EQ(writeFileWithRetry(path("no-such-folder/file"), "abc", 3, kFileModeWrite), 0);
}

TEST_F(FileUtilTest, WritesThatNeverReachTheDiskReportNothingWritten) {
    if (!exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // A small write only fills the stdio buffer; the failure shows when it is flushed at close.
    EXPECT_EQ(writeFile("/dev/full", "abc", 3, kFileModeWrite), 0);
    EXPECT_EQ(writeFileWithRetry("/dev/full", "abc", 3, kFileModeWrite), 0);

    StdioFile full("/dev/full");
    ASSERT_TRUE(full.open(kFileModeWrite));
    // 1 MiB is more than a stdio buffer usually holds, so here the failure comes during the
    // writes. How many bytes were counted before it is not fixed, hence only "less than".
    const std::string data = pattern(1 << 20);
    EXPECT_LT(writeWithRetry(full, data.data(), static_cast<int>(data.size())),
              static_cast<int>(data.size()));
}

TEST_F(FileUtilTest, WriteWithRetry) {
    StdioFile file(path("stream"));
    ASSERT_TRUE(file.open(kFileModeWrite));
    EXPECT_EQ(writeWithRetry(file, "abc", 3), 3);
    EXPECT_EQ(writeWithRetry(file, "", 0), 0);
    file.close();
    EXPECT_EQ(get(path("stream")), "abc");
    EXPECT_EQ(writeWithRetry(file, "abc", 3), 0);
}

TEST_F(FileUtilTest, MakePathCreatesMissingParents) {
    const std::string nested = path("a/b/c");
    EXPECT_TRUE(makePath(nested));
    EXPECT_TRUE(isDirectory(nested));
    EXPECT_TRUE(makePath(nested));
    put(path("plain"), "x");
    EXPECT_FALSE(makePath(path("plain/sub")));
    EXPECT_FALSE(makePath(""));
}

TEST_F(FileUtilTest, FileExistsAndIsDirectory) {
    const std::string file = path("\xe6\x96\x87\xe4\xbb\xb6.txt");  // a UTF-8 file name
    const std::string folder = path("folder");
    put(file, "x");
    ASSERT_TRUE(makePath(folder));
    struct Case {
        std::string path;
        bool exists;
        bool directory;
    };
    const Case cases[] = {
        {file, true, false},        {folder, true, true},
        {folder + "/", true, true}, {path("missing"), false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        // The functions want different encodings: fileExists() the local 8-bit one, isDirectory()
        // UTF-8 or, in its other overload, wide characters. A folder exists too, with or without a
        // trailing slash.
        EXPECT_EQ(fileExists(utf8ToLocal8Bit(c.path)), c.exists) << c.path;
        EXPECT_EQ(isDirectory(c.path), c.directory) << c.path;
        EXPECT_EQ(isDirectory(utf8ToWide(c.path)), c.directory) << c.path;
    }
}

TEST_F(FileUtilTest, ReadFileInChunksDeliversEveryBlock) {
    const std::string file = path("chunks");
    const std::string content = pattern(10000);
    put(file, content);

    struct Collected {
        std::vector<int> sizes;
        std::string bytes;
    };
    const auto collect = [](void* context, const char* data, int length) {
        auto* collected = static_cast<Collected*>(context);
        collected->sizes.push_back(length);
        collected->bytes.append(data, static_cast<size_t>(length));
    };

    Collected small;
    EXPECT_TRUE(readFileInChunks(file, 3000, collect, &small));
    // 10000 bytes are three blocks of 3000 and a last one of 1000, which is passed at its real
    // length.
    EXPECT_EQ(small.sizes, (std::vector<int>{3000, 3000, 3000, 1000}));
    EXPECT_TRUE(small.bytes == content);

    Collected standard;
    EXPECT_TRUE(readFileInChunks(file, collect, &standard));
    // Without a size the blocks are 4096 bytes: two make 8192 and leave 1808.
    EXPECT_EQ(standard.sizes, (std::vector<int>{4096, 4096, 1808}));
    EXPECT_TRUE(standard.bytes == content);

    put(path("empty"), "");
    Collected none;
    // An empty file succeeds without a single call, whereas a missing file or a folder returns
    // false.
    EXPECT_TRUE(readFileInChunks(path("empty"), collect, &none));
    EXPECT_TRUE(none.sizes.empty());

    EXPECT_FALSE(readFileInChunks(path("missing"), collect, &none));
    EXPECT_FALSE(readFileInChunks(dir_.path().toStdString(), collect, &none));
    EXPECT_TRUE(none.sizes.empty());
}

TEST_F(FileUtilTest, ReadFileInChunksWithoutCallbackThrows) {
    // One byte is needed: an empty file would bring no callback call, and so no exception.
    put(path("file"), "x");
    EXPECT_THROW(readFileInChunks(path("file"), ChunkCallback(), nullptr), std::bad_function_call);
}

// The folder open for reading as a folder; -1 when it cannot be.
int openFolder(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

TEST_F(FileUtilTest, RemoveFilesAndDirDeletesMatchingFiles) {
    const std::string logs = path("logs");
    ASSERT_TRUE(makePath(logs));
    put(logs + "/2024-01-01.log", "a");
    put(logs + "/.hidden.log", "b");
    // The link matches by name but its target does not exist. It has to be removed as a link, or
    // the folder would not be empty and could not go.
    ASSERT_EQ(::symlink(path("elsewhere.log").c_str(), (logs + "/dangling.log").c_str()), 0);
    int folder = openFolder(logs);
    EXPECT_TRUE(removeFilesAndDir(folder, logs, "log"));
    ::close(folder);
    EXPECT_FALSE(exists(logs));

    const std::string mixed = path("mixed");
    ASSERT_TRUE(makePath(mixed + "/sub.log"));
    // Only a name that ends in .log in lower case matches, so the capitals, the .log in the middle
    // and the names without a dot stay. sub.log matches but is a folder, made above, and the loop
    // leaves it alone.
    const char* const kept[] = {"upper.LOG", "b.log.txt", "log", "c.txt", "dotlog", "sub.log"};
    for (const char* name : kept) {
        if (!exists(mixed + "/" + name)) {
            put(mixed + "/" + name, "x");
        }
    }
    put(mixed + "/d.log", "x");
    folder = openFolder(mixed);
    EXPECT_FALSE(removeFilesAndDir(folder, mixed, "log"));
    ::close(folder);
    EXPECT_FALSE(exists(mixed + "/d.log"));
    for (const char* name : kept) {
        EXPECT_TRUE(exists(mixed + "/" + name)) << name;
    }
}

TEST_F(FileUtilTest, RemoveFilesAndDirReachesOnlyTheFolderHeldOpen) {
    // The name is changed to stand for another folder of the user's once the folder is open: its
    // files stay, and neither folder is removed by that name.
    const std::string held = path("held");
    const std::string other = path("other");
    ASSERT_TRUE(makePath(held));
    ASSERT_TRUE(makePath(other));
    put(held + "/a.sha1", "part");
    put(other + "/b.sha1", "the user's");
    const int folder = openFolder(held);
    // The descriptor follows the folder to its new name, while held is about to lead through a
    // link to the user's files.
    ASSERT_EQ(std::rename(held.c_str(), path("moved").c_str()), 0);
    ASSERT_EQ(::symlink(other.c_str(), held.c_str()), 0);
    // Deleting goes through the descriptor, so a.sha1 disappears from moved. Removing the folder
    // needs its name, and held no longer names the same folder, so the result is false.
    EXPECT_FALSE(removeFilesAndDir(folder, held, "sha1"));
    EXPECT_FALSE(exists(path("moved/a.sha1")));
    EXPECT_TRUE(exists(path("moved")));
    EXPECT_EQ(get(other + "/b.sha1"), "the user's");

    // remove() takes away the link, not its target. Then a real folder takes the name held, so a
    // test for links alone would not be enough to tell it from the one held open.
    ASSERT_EQ(std::remove(held.c_str()), 0);
    ASSERT_EQ(std::rename(other.c_str(), held.c_str()), 0);
    EXPECT_FALSE(removeFolderIfStill(folder, held));
    EXPECT_FALSE(removeFolderIfStill(folder, ""));
    EXPECT_TRUE(exists(held + "/b.sha1"));
    EXPECT_TRUE(removeFolderIfStill(folder, path("moved")));
    ::close(folder);
}

TEST_F(FileUtilTest, ANewFileModeIsWhatTheUmaskLeaves) {
    const struct {
        mode_t umask;
        mode_t expected;
    } rows[] = {{022, 0644}, {077, 0600}, {002, 0664}, {0, 0666}, {0277, 0400}};
    // The expected mode is 0666 without the umask's bits: 022 leaves 0644 and 0277 leaves 0400.
    // The umask belongs to the whole process, so it is restored before the check.
    for (const auto& row : rows) {
        const mode_t before = ::umask(row.umask);
        const mode_t mode = newFileMode();
        ::umask(before);
        EXPECT_EQ(mode, row.expected) << std::oct << row.umask;
    }
}

TEST(FileUtilPathTest, JoinPathConcatenates) {
    std::string out = "old";
    // Plain concatenation: no separator is added, so the folder must bring its own. The old
    // content of out is replaced.
    EXPECT_TRUE(joinPath("/a/b/", "c.txt", out));
    EXPECT_EQ(out, "/a/b/c.txt");
    EXPECT_TRUE(joinPath("/a/b", "c.txt", out));
    EXPECT_EQ(out, "/a/bc.txt");
}

// Sets the temp-folder variables for one case and restores them afterwards.
class TempVariables {
public:
    TempVariables() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied, as changing variables later may invalidate getenv()'s pointer.
            // An empty optional means unset, which the destructor must tell from set to an empty
            // string.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~TempVariables() {
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) {
                setenv(kNames[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
    }
    static constexpr const char* kNames[] = {"TEMP", "TMP", "TMPDIR"};

private:
    std::vector<std::optional<std::string>> saved_;
};

TEST(FileUtilPathTest, TempFolderTakesTheFirstVariableSet) {
    struct Case {
        const char* temp;
        const char* tmp;
        const char* tmpdir;
        const char* expected;
    };
    // The first variable in the order TEMP, TMP, TMPDIR wins; an empty one counts as unset, and
    // with none the answer is /tmp.
    const Case cases[] = {
        {"/t/temp", "/t/tmp", "/t/tmpdir", "/t/temp"}, {nullptr, "/t/tmp", "/t/tmpdir", "/t/tmp"},
        {nullptr, nullptr, "/t/tmpdir", "/t/tmpdir"},  {"", "/t/tmp", nullptr, "/t/tmp"},
        {nullptr, nullptr, nullptr, "/tmp"},
    };
    for (const Case& c : cases) {
        TempVariables variables;
        const char* values[] = {c.temp, c.tmp, c.tmpdir};
        for (int i = 0; i < 3; ++i) {
            if (values[i] != nullptr) {
                setenv(TempVariables::kNames[i], values[i], 1);
            }
        }
        // The result is appended, unlike with joinPath(), so "pre:" stays in front.
        std::string out = "pre:";
        EXPECT_TRUE(getTempFolder(out));
        EXPECT_EQ(out, std::string("pre:") + c.expected);
        std::string utf8;
        EXPECT_TRUE(getTempFolderUtf8(utf8));
        EXPECT_EQ(utf8, c.expected);
    }
    TempVariables variables;
    setenv("TEMP", "/tmp/\xe4\xb8\xad", 1);
    std::string utf8 = "x";
    EXPECT_TRUE(getTempFolderUtf8(utf8));
    EXPECT_EQ(utf8, "x/tmp/\xe4\xb8\xad");
}

using LocalPathTest = FileTestBase;

TEST_F(LocalPathTest, FullPathIsAbsoluteAndClean) {
    const std::string cwd = QDir::currentPath().toStdString();
    const std::string name = "\xe4\xb8\xad.txt";
    // The test makes no folder x, and x/.. is dropped from the full path all the same.
    const LocalPath relative("x/../" + name);
    EXPECT_EQ(relative.getUtf8(), "x/../" + name);
    EXPECT_EQ(relative.fullPathUtf8(), cwd + "/" + name);
    EXPECT_EQ(relative.fullPath(), utf8ToLocal8Bit(cwd + "/" + name));
    EXPECT_EQ(relative.fullPathWide(), utf8ToWide(cwd + "/" + name));
    EXPECT_EQ(LocalPath("/a//b/./c").fullPathUtf8(), "/a/b/c");
    // An empty path stays empty and does not turn into the current folder.
    EXPECT_EQ(LocalPath("").fullPathUtf8(), "");
}

TEST_F(LocalPathTest, RenameMovesTheFile) {
    const std::string source = path("source");
    const std::string target = path("target");
    put(source, "content");
    put(target, "old");
    EXPECT_TRUE(LocalPath(source).renameTo(LocalPath(target)));
    EXPECT_FALSE(exists(source));
    EXPECT_EQ(get(target), "content");
}

TEST_F(LocalPathTest, RenameAcrossFileSystemsCopiesAndKeepsTheSource) {
    // /dev/shm is usually a memory file system of its own. The device numbers are compared below
    // because rename() works within one file system, and the test would then not reach the copy.
    QTemporaryDir other(QStringLiteral("/dev/shm/pellora-rename-XXXXXX"));
    struct stat here {
    }, there{};
    if (!other.isValid() || stat(dir_.path().toUtf8().constData(), &here) != 0 ||
        stat(other.path().toUtf8().constData(), &there) != 0 || here.st_dev == there.st_dev) {
        GTEST_SKIP() << "no second file system";
    }
    const std::string source = path("source");
    const std::string target = other.path().toStdString() + "/target";
    const std::string content = pattern(10000);
    put(source, content);
    EXPECT_TRUE(LocalPath(source).renameTo(LocalPath(target)));
    EXPECT_TRUE(get(target) == content);
    // After a copy the source is still there although renameTo() returned true, so a caller that
    // wants it gone has to delete it.
    EXPECT_TRUE(get(source) == content);
}

TEST_F(LocalPathTest, RenameFailsWhenNeitherRenameNorCopyWorks) {
    put(path("source"), "x");
    EXPECT_FALSE(LocalPath(path("missing")).renameTo(LocalPath(path("target"))));
    // A failed copy must not leave an empty target behind.
    EXPECT_FALSE(exists(path("target")));
    EXPECT_FALSE(LocalPath(path("source")).renameTo(LocalPath(path("no-such-folder/target"))));
    EXPECT_TRUE(exists(path("source")));
}

}  // namespace
}  // namespace pellora
