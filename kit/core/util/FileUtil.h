#pragma once

#include "core/util/LocalPath.h"
#include "core/util/StdioFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <sys/types.h>

// File functions over UTF-8 paths.
namespace pellora {

// Length of the file; 0 when it cannot be opened.
int64_t getFileSize(const LocalPath& path);
int64_t getFileSize(const std::string& path);
// Length and modification time (nanoseconds since the epoch) of the file; false when it cannot
// be looked at.
bool getFileStamp(const std::string& path, int64_t& size, int64_t& modifiedNs);

// Writes; only a write that wrote nothing is retried (up to 20 times in all, 10 ms apart). The
// count of the last write.
int writeWithRetry(StdioFile& file, const char* data, int n);
// Opens, writes once, closes: the count, 0 when the file cannot be opened.
int writeFile(const std::string& path, const char* data, int n, FileOpenMode mode);
// writeFile, repeated up to 20 more times (10 ms apart) while it writes nothing.
int writeFileWithRetry(const std::string& path, const char* data, int n, FileOpenMode mode);
int writeFileWithRetry(const std::string& path, const std::string& data, FileOpenMode mode);

// Creates the folder with all missing parents.
bool makePath(const std::string& folder);
// makePath, and the folder itself (not its parents) made readable by its owner only (0700),
// whatever the umask; also when it existed already.
bool makeOwnerOnlyPath(const std::string& folder);
// The path in the local 8-bit encoding; true when a stat of it succeeds.
bool fileExists(const std::string& localPath);
bool isDirectory(const std::string& path);
bool isDirectory(const std::wstring& path);

using ChunkCallback = std::function<void(void* context, const char* data, int length)>;
// Asked during a long loop over a file's bytes: true stops it (a cancel, the kit shutting down).
using StopQuery = std::function<bool()>;
// Calls callback for each block read; false when the file cannot be opened or a read fails.
// An empty callback throws std::bad_function_call.
bool readFileInChunks(const std::string& path, int blockSize, const ChunkCallback& callback, void* context);
bool readFileInChunks(const std::string& path, const ChunkCallback& callback, void* context);
// The same, asking stop (when set) before the first block and about every megabyte after it:
// false, with nothing more read, once it says true.
bool readFileInChunks(const std::string& path, int blockSize, const ChunkCallback& callback, void* context,
                      const StopQuery& stop);
// The same over an open descriptor, from its position to the end.
bool readDescriptorInChunks(int fd, int blockSize, const ChunkCallback& callback, void* context,
                            const StopQuery& stop);

// Writes all n bytes; false when the descriptor took fewer.
bool writeDescriptor(int fd, const char* data, size_t n);
// The permission bits of a new file the process makes with 0666: those the umask leaves.
mode_t newFileMode();
// Copies exactly the first length bytes of from (whatever its position) to a new file beside
// target and renames that over target: the target holds either what it held before or the whole
// copy, never a copy cut short by a full disk. The copy is readable by its owner alone until its
// bytes are written and synced; it then gets the permission bits mode (when not negative, else
// newFileMode()), as far as its file system keeps them. False, with no copy left behind, when it
// cannot.
bool replaceWithCopy(int from, int64_t length, const std::string& target, int mode);

// Deletes every entry but a folder, reached through the open folder descriptor, whose suffix (text
// after the last '.') is exactly suffix; then removes the folder by its name path, but only while
// that name still stands for the folder held open: the result of that removal.
bool removeFilesAndDir(int folder, const std::string& path, const std::string& suffix);
// Removes the empty folder path while that name stands for the folder held open as folder.
bool removeFolderIfStill(int folder, const std::string& path);

// out := folder + name; no separator is added.
bool joinPath(const std::string& folder, const std::string& name, std::string& out);
// Appends $TEMP, else $TMP, else $TMPDIR, else "/tmp".
bool getTempFolder(std::string& out);
bool getTempFolderUtf8(std::string& out);

}  // namespace pellora
