/*
 * Chooses how a request is retried: with a strategy built from its origin, which lives here until
 * the retries return, or by the plain host path. The HttpResponse is dropped on return.
 */
#include "core/task/RequestSender.h"

#include "core/retry/IPStrategy.h"
#include "core/retry/RetryRequest.h"
#include "core/transport/HttpResponse.h"
#include "core/transport/Request.h"

#include <memory>

namespace pellora {

void sendCheckedRequest(Request& request, bool useIpList, ICancelRooter* cancelSource, JsonQtDocument& json) {
    HttpResponse response;
    if (useIpList) {
        const std::unique_ptr<IPStrategy> strategy = createIpListStrategy(request.getOrigin());
        executeWithRetry(response, request, *strategy, cancelSource, json);
    } else {
        executeForHost(response, request, cancelSource, json);
    }
}

}  // namespace pellora
