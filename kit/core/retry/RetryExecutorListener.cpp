#include "core/retry/RetryExecutorListener.h"

namespace pellora {

void RetryExecutorListener::beforeAttempt(RsSniffer& /*iterator*/, Request& /*request*/, int /*attempt*/) {}

void RetryExecutorListener::afterAttempt(RsSniffer& /*iterator*/, Request& /*request*/,
                                         const NimbException* /*error*/, int /*attempt*/) {}

}  // namespace pellora
