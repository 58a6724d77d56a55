#pragma once

#include "core/retry/IExecutorListener.h"

namespace pellora {

// A listener that ignores every attempt.
class RetryExecutorListener : public IExecutorListener {
public:
    void beforeAttempt(RsSniffer& iterator, Request& request, int attempt) override;
    void afterAttempt(RsSniffer& iterator, Request& request, const NimbException* error,
                      int attempt) override;
};

}  // namespace pellora
