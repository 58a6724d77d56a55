#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/task/IProcessCallback.h"

namespace pellora::test {

// Bytes of a test file: the same for the same size and seed, no repeating pattern a shifted block
// could match.
std::string fileContent(std::size_t size, unsigned seed = 1);
void writeBinaryFile(const std::string& path, const std::string& bytes);
// The whole file; "" when it cannot be read.
std::string readBinaryFile(const std::string& path);
bool pathExists(const std::string& path);
// What the name path itself is (a link is not followed), its owner and permission bits, as
// "file 0 0644", "folder 1000 0700", "link ...", "fifo ...", "other ..."; "nothing" when there is
// nothing of that name.
std::string describeEntry(const std::string& path);
// How describeEntry tells a file or folder of this process's user with those permission bits.
std::string ownEntry(const char* kind, const char* mode);
// Lower-case hex digests, computed with Qt.
std::string sha1HexOf(const std::string& bytes);
std::string md5HexOf(const std::string& bytes);
// Each byte as two lower-case hex digits, blank-separated ("46 51 6f"): how S3-style stores quote
// the string they signed.
std::string spacedHexOf(const std::string& bytes);

// A transfer's progress object: records every report and can set the cancel flag once the
// transfer has done a given number of bytes.
class RecordingProgress : public pellora::IProcessCallback {
public:
    // Cancels once a report says at least done bytes went (negative: never).
    explicit RecordingProgress(double cancelAt = -1);

    void progress(double total, double done) override;
    bool isCanceled() override { return canceled_; }
    void cancel() { canceled_ = true; }

    std::vector<std::pair<double, double>> reports() const;
    // The largest done value reported.
    double lastDone() const;
    // Reports that arrived after the cancel flag was set.
    std::size_t reportsAfterCancel() const;
    // Every done value at least the one before it.
    bool neverFalls() const;

private:
    double cancelAt_;
    std::atomic<bool> canceled_{false};
    mutable std::mutex lock_;
    std::vector<std::pair<double, double>> reports_;
    std::size_t afterCancel_ = 0;
};

}  // namespace pellora::test
