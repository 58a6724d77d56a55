#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace pellora::detect {

// The detect log: one line per finding, "yyyy-MM-dd hh:mm:ss : text" in local time, UTF-8, each
// line ending in CR LF. The file is appended to, never truncated, and opened and closed for every
// line, so every line is on disk at once and support staff can read the log during a run. A line
// that cannot be written is dropped without notice.
class DetectLog {
public:
    using Clock = std::function<QDateTime()>;

    static constexpr const char* kStartMarker = "<开始检测>";
    static constexpr const char* kEndMarker = "<结束检测>";

    // The clock gives the local time of each line (the current time when none is given).
    explicit DetectLog(const QString& path, Clock clock = Clock());

    const QString& path() const { return path_; }

    // Creates the file when it does not exist (its folder must exist).
    void ensureFile() const;
    // An empty text writes only a line break.
    void writeLine(const QString& text) const;
    void writeStart() const;
    // The end marker, then an empty line.
    void writeEnd() const;

private:
    QString path_;
    Clock clock_;
};

}  // namespace pellora::detect
