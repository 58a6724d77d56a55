/*
 * Keeps no state here: both functions forward to the flag that sendInfo tests before building an
 * event.
 */
#include "core/usage/InfoCollectSwitch.h"

#include "pellora/NimbInfoCollectBase.h"

namespace pellora {

void setInfoCollectSend(bool send) {
    NimbInfoCollectBase::instance().setSend(send);
}

bool isInfoCollectSend() {
    return NimbInfoCollectBase::instance().isSend();
}

}  // namespace pellora
