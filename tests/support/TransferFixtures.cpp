/*
 * Supplies transfer tests with reproducible file bytes, a view of what a transfer left on disk,
 * digests to compare against, and a recorder of progress reports. The free functions keep no state
 * between calls. RecordingProgress guards its reports and late-report count with one mutex, so a
 * test can query it while a transfer still reports from another thread.
 */
#include "support/TransferFixtures.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <fstream>
#include <iterator>
#include <random>

namespace pellora::test {

// The generator's sequence is fixed by the C++ standard and bytes are taken by shifting, lowest
// first, so neither library nor byte order changes the content.
std::string fileContent(std::size_t size, unsigned seed) {
    std::mt19937_64 generator(seed);
    std::string bytes(size, '\0');
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const uint64_t word = generator();
        for (int b = 0; b < 8; ++b) {
            bytes[i + static_cast<std::size_t>(b)] = static_cast<char>((word >> (8 * b)) & 0xFF);
        }
    }
    // Fills the tail from one more word: for size 11 the loop above stops at i = 8 and this adds
    // that word's three lowest bytes.
    for (uint64_t word = generator(); i < size; ++i, word >>= 8) {
        bytes[i] = static_cast<char>(word & 0xFF);
    }
    return bytes;
}

// The temporary stream closes at the end of the statement, so the bytes are flushed before the
// caller opens the path.
void writeBinaryFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBinaryFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Follows links, unlike describeEntry: a dangling link is false here but "link" there.
bool pathExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

std::string describeEntry(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return "nothing";
    }
    const char* kind = S_ISLNK(info.st_mode)    ? "link"
                       : S_ISFIFO(info.st_mode) ? "fifo"
                       : S_ISDIR(info.st_mode)  ? "folder"
                       : S_ISREG(info.st_mode)  ? "file"
                                                : "other";
    // The mask keeps the set-id and sticky bits too: st_mode 0100644 gives "0644", four digits
    // plus the terminator.
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return std::string(kind) + " " + std::to_string(info.st_uid) + " " + mode;
}

std::string ownEntry(const char* kind, const char* mode) {
    return std::string(kind) + " " + std::to_string(::geteuid()) + " " + mode;
}

std::string sha1HexOf(const std::string& bytes) {
    return QCryptographicHash::hash(
               QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
               QCryptographicHash::Sha1)
        .toHex()
        .toStdString();
}

std::string md5HexOf(const std::string& bytes) {
    return QCryptographicHash::hash(
               QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
               QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

std::string spacedHexOf(const std::string& bytes) {
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))
        .toHex(' ')
        .toStdString();
}

RecordingProgress::RecordingProgress(double cancelAt) : cancelAt_(cancelAt) {}

void RecordingProgress::progress(double total, double done) {
    std::lock_guard<std::mutex> guard(lock_);
    // Counting comes before setting the flag, so the report that triggers the cancel is not
    // counted as late. With cancelAt 100, done values 60, 120 and 130 set the flag at 120 and
    // count one.
    reports_.emplace_back(total, done);
    if (canceled_) {
        ++afterCancel_;
    }
    if (cancelAt_ >= 0 && done >= cancelAt_) {
        canceled_ = true;
    }
}

std::vector<std::pair<double, double>> RecordingProgress::reports() const {
    std::lock_guard<std::mutex> guard(lock_);
    return reports_;
}

double RecordingProgress::lastDone() const {
    std::lock_guard<std::mutex> guard(lock_);
    double last = 0;
    for (const auto& report : reports_) {
        last = std::max(last, report.second);
    }
    return last;
}

std::size_t RecordingProgress::reportsAfterCancel() const {
    std::lock_guard<std::mutex> guard(lock_);
    return afterCancel_;
}

bool RecordingProgress::neverFalls() const {
    std::lock_guard<std::mutex> guard(lock_);
    // Starts at the second report, so an empty or single-entry list passes, as do equal
    // neighbours.
    for (std::size_t i = 1; i < reports_.size(); ++i) {
        if (reports_[i].second < reports_[i - 1].second) {
            return false;
        }
    }
    return true;
}

}  // namespace pellora::test
