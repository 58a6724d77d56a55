/*
 * Runs a copy of the helper program under a chosen file name and talks to it over its standard
 * streams. The constructor blocks until the child prints a line, so ready_ left false means that
 * the copy, the start or the child's own setup failed. A mark wanted later is requested and
 * answered over the same pipes.
 */
#include "ChildProgram.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace pellora::detect::test {

ChildProgram::ChildProgram(const QString& name, const QStringList& arguments, const QByteArray& display,
                           const QString& folder) {
    executable_ = folder.isEmpty() ? folder_.filePath(name) : QDir(folder).filePath(name);
    if (!QFile::exists(executable_) && !QFile::copy(DETECT_TEST_CHILD, executable_)) {
        return;
    }
    QFile::setPermissions(executable_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::ExeOther);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!display.isEmpty()) {
        environment.insert("DISPLAY", QString::fromLatin1(display));
    }
    process_.setProcessEnvironment(environment);
    process_.start(executable_, arguments);
    // "ready" and the window's id come once the program runs and its window stands.
    QByteArray output;
    // The line can arrive in pieces; a child that exits early makes the wait fail, which ends the
    // loop too.
    while (!output.contains('\n') && process_.waitForReadyRead(10000)) {
        output += process_.readAllStandardOutput();
    }
    if (output.startsWith("ready ")) {
        ready_ = true;
        // "ready 2097153\n" gives 2097153.
        windowId_ = output.mid(6).trimmed().toUInt();
    }
}

ChildProgram::~ChildProgram() {
    // SIGKILL, because a child started with --ignore-term outlives SIGTERM.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

bool ChildProgram::holdMarkNow() {
    process_.write("mark\n");
    QByteArray output;
    while (!output.contains('\n') && process_.waitForReadyRead(10000)) {
        output += process_.readAllStandardOutput();
    }
    return output.startsWith("marked");
}

bool ChildProgram::waitForEnd(int timeoutMs) {
    // waitForFinished() returns false for a process that has already ended, so the state is asked
    // first.
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
}

QString ChildProgram::errorOutput() {
    return QString::fromLocal8Bit(process_.readAllStandardError());
}

}  // namespace pellora::detect::test
