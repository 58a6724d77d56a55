#include "core/retry/ApiRequestRetryExec.h"

#include "core/transport/HttpResponse.h"
#include "core/transport/Request.h"
#include "core/transport/ResponseCheck.h"

#include <utility>

namespace pellora {

ApiRequestRetryExec::ApiRequestRetryExec(ICancelRooter* cancelSource) : RetryExecutor(cancelSource, nullptr) {
    setListener(&listener_);
}

ApiRequestRetryExec::~ApiRequestRetryExec() = default;

void ApiRequestRetryExec::doExecute(HttpResponse& out, Request& request, JsonQtDocument& json) {
    HttpResponse response = request.perform();
    checkResponse(response, json);
    out = std::move(response);
}

}  // namespace pellora
