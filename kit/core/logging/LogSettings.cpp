/*
 * Holds the process-wide log threshold and installs the default writer and dump handler.
 */
#include "core/logging/LogSettings.h"

#include <atomic>
#include <memory>

#include "core/logging/DefaultDumpHandlerImpl.h"
#include "core/logging/DefaultLogWriter.h"
#include "core/logging/InnerLogTaskManager.h"

namespace pellora {

namespace {
// Atomic, so threads may read it while another changes it, without a lock.
std::atomic<int> logThreshold{1};
}

void setLogThreshold(int threshold) {
    logThreshold = threshold;
}

int getLogThreshold() {
    return logThreshold;
}

void initLogging() {
    setLogWriter(std::make_shared<DefaultLogWriter>());
    installDefaultDumpHandler();
}

}  // namespace pellora
