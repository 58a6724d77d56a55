/*
 * Appends timestamped findings to a file that is reopened for each line. Both markers go through
 * writeLine, so they share its format and its silent return when opening fails.
 */
#include "engine/DetectLog.h"

#include <QFile>

namespace pellora::detect {

DetectLog::DetectLog(const QString& path, Clock clock) : path_(path), clock_(std::move(clock)) {
    if (!clock_) {
        clock_ = [] { return QDateTime::currentDateTime(); };
    }
}

void DetectLog::ensureFile() const {
    if (QFile::exists(path_)) {
        return;
    }
    QFile file(path_);
    // NewOnly fails if the file has appeared since the check, so existing lines are never
    // truncated.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        file.close();
    }
}

void DetectLog::writeLine(const QString& text) const {
    ensureFile();
    QFile file(path_);
    if (!file.open(QIODevice::Append)) {
        return;
    }
    QByteArray line;
    if (!text.isEmpty()) {
        line = (clock_().toString("yyyy-MM-dd hh:mm:ss") + " : " + text).toUtf8();
    }
    // Written as bytes: the line break is CR LF on every platform.
    line += "\r\n";
    file.write(line);
}

void DetectLog::writeStart() const {
    writeLine(QString::fromUtf8(kStartMarker));
}

void DetectLog::writeEnd() const {
    writeLine(QString::fromUtf8(kEndMarker));
    // Empty text gets no timestamp, leaving a bare line break after the run.
    writeLine(QString());
}

}  // namespace pellora::detect
