#pragma once

namespace pellora {

// Marks the threads of the kit's own task pools, so that operations which wait for the pools can
// refuse to run on one of them (the thread would wait for itself).
void setKitPoolThread(bool isPoolThread);
bool isKitPoolThread();

}  // namespace pellora
