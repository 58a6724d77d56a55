#pragma once

#include <string>

// The daily log files: "<work folder>pelloralog/<yyyy-MM-dd>.log", the seven newest kept.
namespace pellora {

constexpr int kKeptLogFiles = 7;

// The log folder below workFolder ("." when empty), ending with '/'; created when missing, and
// readable by its owner only.
std::string logFolderPath(const std::string& workFolder);
// The log folder followed by today's local date and ".log".
std::string logFilePath(const std::string& workFolder);
// Deletes every file of folder but the seven most recently modified ones; never throws.
void removeOldLogFiles(const std::string& folder);

}  // namespace pellora
