/*
 * Defines the "pellora.detect" logging category used for the engine's diagnostic messages.
 */
#include "engine/Diagnostics.h"

namespace pellora::detect {

Q_LOGGING_CATEGORY(detectDiagnostics, "pellora.detect")

}  // namespace pellora::detect
