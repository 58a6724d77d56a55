#pragma once

#include <QString>

namespace pellora::detect {

// Probes of the office suite's folders and files.
class FileProbes {
public:
    static bool dirExists(const QString& folder);
    static bool dirReadable(const QString& folder);
    // A new file of a unique name can be made in the folder and removed again; no file of the
    // user's is ever opened, and no link is followed to make it.
    static bool dirWritable(const QString& folder);
    // Exists, readable and writable, tested in this order.
    static bool dirUsable(const QString& folder);
    static bool fileExists(const QString& path);
    // The existing regular file can be opened for reading, the process may write it, and no
    // other process holds a lock on it. It is opened read-only (never created or changed): a lock
    // held by another program stands for the file being held open, which the other platform
    // reports as a failure to open it for writing.
    static bool fileOpenableReadWrite(const QString& path);
    // The whole text (UTF-8), "" when the file cannot be read.
    static QString readWholeFile(const QString& path);
    static bool removeFile(const QString& path);
};

}  // namespace pellora::detect
