#pragma once

namespace pellora {

class HttpResponse;
class ICancelRooter;
class JsonQtDocument;
class Request;
class RetryStrategy;

// Sending a request with retries over address candidates. Each returns with out holding the
// successful response and json its checked answer, and throws what RetryExecutor::execute throws.

// Over the strategy's candidates; cancelSource (may be null) is asked between attempts.
void executeWithRetry(HttpResponse& out, Request& request, RetryStrategy& strategy,
                      ICancelRooter* cancelSource, JsonQtDocument& json);
// Over 2 candidates of the request's host.
void executeForHost(HttpResponse& out, Request& request, ICancelRooter* cancelSource, JsonQtDocument& json);
// executeForHost without cancellation: the storage back-ends' requests.
void executeRequest(HttpResponse& out, Request& request, JsonQtDocument& json);

}  // namespace pellora
