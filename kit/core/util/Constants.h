#pragma once

namespace pellora {

// Line end of log and dump lines.
constexpr char kNewLine[] = "\n";
// Extension of the daily log files.
constexpr char kLogFileExtension[] = ".log";
// Joins folder and file names of local paths.
constexpr char kPathSeparator = '/';

}  // namespace pellora
