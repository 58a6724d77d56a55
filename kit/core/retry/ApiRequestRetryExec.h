#pragma once

#include "core/retry/RetryExecutor.h"
#include "core/retry/RetryExecutorListener.h"

namespace pellora {

// The executor of the kit's requests: an attempt performs the request with the body in memory and
// passes the answer through the answer check.
class ApiRequestRetryExec : public RetryExecutor {
public:
    explicit ApiRequestRetryExec(ICancelRooter* cancelSource);
    ~ApiRequestRetryExec() override;

protected:
    void doExecute(HttpResponse& out, Request& request, JsonQtDocument& json) override;

private:
    RetryExecutorListener listener_;
};

}  // namespace pellora
