/*
 * Defining the destructor here gives the class's vtable one home.
 */
#include "core/retry/HostStrategy.h"

namespace pellora {

HostStrategy::~HostStrategy() = default;

}  // namespace pellora
