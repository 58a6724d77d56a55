#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "engine/StepReport.h"

namespace pellora::detect {

class IProcessTable;
class IWindowList;

// Ends the office suite's programs before its cloud service is started again. Only processes of
// the current user whose executable lies under the install folder's parent (where the suite's
// launchers lie) are the suite's: a program of the same name elsewhere is left alone. Every such
// process is ended, not one per name; one that shows a window is not, since its documents may be
// unsaved, and when the windows cannot be listed no office program is (OpenWindows).
class OfficeProcesses {
public:
    // `installRoot` is the suite's install folder as its settings give it; empty without install
    // information. One that is not absolute, or whose parent is the file system's root, would
    // take in programs of every folder: then no process is the suite's.
    OfficeProcesses(IProcessTable& table, const IWindowList& windows, const QString& installRoot);

    // The programs that open documents: "jov.exe", "jovcalc.exe" and "jovshow.exe", in any case.
    static bool isOfficeProgram(const QByteArray& name);

    // True when every process of the names (lower case) under the suite's folder has ended; one
    // detect-log line per process found, and one when the install folder puts none in scope.
    bool killProcesses(const QStringList& names, StepReport& report);

private:
    IProcessTable& table_;
    const IWindowList& windows_;
    // Canonical; empty when no process is the suite's.
    QString suiteFolder_;
    // Why no process is the suite's although the suite's settings name an install folder.
    QString refusal_;
};

}  // namespace pellora::detect
