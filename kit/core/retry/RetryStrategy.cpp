#include "core/retry/RetryStrategy.h"

namespace pellora {

RetryStrategy::~RetryStrategy() = default;

void RetryStrategy::onSuccess(RsSniffer& /*iterator*/) {}

void RetryStrategy::onFailure(RsSniffer& /*iterator*/, const NimbException& /*error*/) {}

}  // namespace pellora
