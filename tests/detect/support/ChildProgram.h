#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace pellora::detect::test {

// A copy of the tests' tiny child program, saved under another program's name and started as a
// child of the test; it stands until the object goes (or the test ends it).
class ChildProgram {
public:
    // Arguments: "--window=mapped|unmapped|child" to show a window (on $DISPLAY or the display
    // given), "--ignore-term" to survive SIGTERM, "--mark=NAME" to hold a running mark,
    // "--mark-on-input=NAME" to hold it once holdMarkNow() asks. The copy lies in a folder of its
    // own, or in the folder given (where a copy of the name already there is used as it is).
    explicit ChildProgram(const QString& name, const QStringList& arguments = {},
                          const QByteArray& display = QByteArray(), const QString& folder = QString());
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // Started and ready (its window shown when it has one).
    bool isReady() const { return ready_; }
    qint64 pid() const { return process_.processId(); }
    // Its top-level window; 0 without one.
    quint32 windowId() const { return windowId_; }
    // Absolute path of the copy it runs.
    QString executable() const { return executable_; }
    // With --mark-on-input: takes the mark now; true once it is held.
    bool holdMarkNow();
    // Waits until the process has ended (however it was ended); false when it still runs.
    bool waitForEnd(int timeoutMs = 10000);
    QString errorOutput();

private:
    QTemporaryDir folder_;
    QString executable_;
    QProcess process_;
    bool ready_ = false;
    quint32 windowId_ = 0;
};

}  // namespace pellora::detect::test
