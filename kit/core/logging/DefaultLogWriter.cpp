/*
 * Appends batches of log text to the log file of a work folder. One lock covers the whole sequence
 * of finding the path, writing the blocks and, when the file is new, removing old logs. Failures
 * stay inside: a batch that cannot be written is dropped and the caller sees no exception.
 */
#include "core/logging/DefaultLogWriter.h"

#include <mutex>

#include "core/config/NimbConfig.h"
#include "core/logging/LogFiles.h"
#include "core/util/FileUtil.h"
#include "core/util/MutexHolder.h"
#include "core/util/StdioFile.h"

namespace pellora {

namespace {

// Shared by all writers in the process, so blocks of two batches do not interleave.
MutexHolder logFileLock;

// Line feeds become CR LF, as a text-mode stream writes them.
std::string withCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') {
            out.push_back('\r');
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace

void DefaultLogWriter::write(const std::vector<std::vector<std::string>>& blocks) {
    if (blocks.empty()) {
        return;
    }
    writeTo(NimbConfig::instance().getWorkFolder(), blocks);
}

void DefaultLogWriter::writeTo(const std::string& workFolder,
                               const std::vector<std::vector<std::string>>& blocks) {
    if (blocks.empty()) {
        return;
    }
    try {
        std::lock_guard<MutexHolder> guard(logFileLock);
        const std::string path = logFilePath(workFolder);
        // Must be asked before the append open, which creates a missing file.
        const bool isNew = !fileExists(path);
        {
            StdioFile file(path);
            if (!file.openOwnerOnly(kFileModeAppend)) {
                return;  // this batch is lost; the next one tries again
            }
            for (const std::vector<std::string>& block : blocks) {
                for (const std::string& text : block) {
                    const std::string bytes = withCrLf(text);
                    // Nothing is added between texts, so line ends must already be in them.
                    file.write(bytes.data(), static_cast<int>(bytes.size()));
                }
            }
        }
        if (isNew) {
            removeOldLogFiles(logFolderPath(workFolder));
        }
    } catch (...) {
    }
}

}  // namespace pellora
