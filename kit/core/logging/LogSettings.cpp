#include "core/logging/LogSettings.h"

#include <atomic>

namespace pellora {

namespace {
std::atomic<int> logThreshold{1};
}

void setLogThreshold(int threshold) { logThreshold = threshold; }

int getLogThreshold() { return logThreshold; }

void initLogging() {}

}  // namespace pellora
