#pragma once

#include <QMap>
#include <QString>

#include "engine/ProcessList.h"
#include "engine/StepReport.h"

namespace pellora::detect {

// Whether security programs that may block the office suite's traffic are running.
class SecurityProgramCheck {
public:
    // Process name in lower case to the name the detect log shows.
    static const QMap<QString, QString>& table();

    // The report of the check over a list of every process.
    static StepReport detectVirus(const ProcessMap& processes);
};

}  // namespace pellora::detect
