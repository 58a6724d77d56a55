#include "core/usage/InfoCollectSwitch.h"

#include <atomic>

namespace pellora {

namespace {
std::atomic<bool> infoCollectSend{true};
}

void setInfoCollectSend(bool send) { infoCollectSend = send; }

bool isInfoCollectSend() { return infoCollectSend; }

}  // namespace pellora
