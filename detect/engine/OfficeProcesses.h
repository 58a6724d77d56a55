#pragma once

#include <QString>
#include <QStringList>

#include "engine/StepReport.h"

namespace pellora::detect {

class IProcessTable;
class IWindowList;

// Ends the office suite's programs before its cloud service is started again. Only processes of
// the current user whose executable lies under the suite's install folder are the suite's: a
// program of the same name elsewhere is left alone. Every such process is ended, not one per
// name; one that shows a window is not, since its documents may be unsaved.
class OfficeProcesses {
public:
    // An install folder that does not exist (or is not absolute) holds no process.
    OfficeProcesses(IProcessTable& table, const IWindowList& windows, const QString& installFolder);

    // True when every process of the names (lower case) under the install folder has ended; one
    // detect-log line per process found.
    bool killProcesses(const QStringList& names, StepReport& report);

private:
    IProcessTable& table_;
    const IWindowList& windows_;
    QString installFolder_;
};

}  // namespace pellora::detect
