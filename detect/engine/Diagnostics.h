#pragma once

#include <QLoggingCategory>

namespace pellora::detect {

// The program's diagnostic output (the console): what the checks saw, beyond the detect log.
Q_DECLARE_LOGGING_CATEGORY(detectDiagnostics)

}  // namespace pellora::detect
