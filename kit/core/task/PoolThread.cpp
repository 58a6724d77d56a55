/*
 * Keeps one flag per thread, false until that thread sets its own.
 */
#include "core/task/PoolThread.h"

namespace pellora {

namespace {
thread_local bool poolThread = false;
}

void setKitPoolThread(bool isPoolThread) {
    poolThread = isPoolThread;
}

bool isKitPoolThread() {
    return poolThread;
}

}  // namespace pellora
