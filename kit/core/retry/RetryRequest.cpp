/*
 * Three entry points that build on each other: executeRequest adds the default cancel source,
 * executeForHost adds a strategy made from the request's origin, and executeWithRetry runs a new
 * executor over that strategy.
 */
#include "core/retry/RetryRequest.h"

#include "core/retry/ApiRequestRetryExec.h"
#include "core/retry/IPStrategy.h"
#include "core/task/DefCancelRooter.h"
#include "core/transport/Request.h"

#include <memory>

namespace pellora {

void executeWithRetry(HttpResponse& out, Request& request, RetryStrategy& strategy,
                      ICancelRooter* cancelSource, JsonQtDocument& json) {
    ApiRequestRetryExec executor(cancelSource);
    executor.execute(out, strategy, request, json);
}

void executeForHost(HttpResponse& out, Request& request, ICancelRooter* cancelSource, JsonQtDocument& json) {
    // Held here until the call returns, because the executor's iterator may refer to it.
    const std::unique_ptr<IPStrategy> strategy = createDefaultIpStrategy(request.getOrigin());
    executeWithRetry(out, request, *strategy, cancelSource, json);
}

void executeRequest(HttpResponse& out, Request& request, JsonQtDocument& json) {
    executeForHost(out, request, &DefCancelRooter::instance(), json);
}

}  // namespace pellora
