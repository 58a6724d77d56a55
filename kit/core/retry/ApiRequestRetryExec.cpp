#include "core/retry/ApiRequestRetryExec.h"

#include "core/logging/LoggedText.h"
#include "core/logging/SentCredentials.h"
#include "core/transport/HttpResponse.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "core/transport/ResponseCheck.h"

#include <utility>

namespace pellora {

ApiRequestRetryExec::ApiRequestRetryExec(ICancelRooter* cancelSource) : RetryExecutor(cancelSource, nullptr) {
    setListener(&listener_);
}

ApiRequestRetryExec::~ApiRequestRetryExec() = default;

void ApiRequestRetryExec::doExecute(HttpResponse& out, Request& request, JsonQtDocument& json) {
    try {
        HttpResponse response = request.perform();
        checkResponse(response, json);
        out = std::move(response);
    } catch (NimbException& error) {
        // A store's error answer may echo what was signed, and a service's answer that does not parse
        // is handed on as its text, a session's secrets included: the caller sees what the log shows
        // (a long text cut before it is masked, so that masking costs no more than its head).
        if (request.getInfo().secretQuery) {
            const SentCredentials sent = SentCredentials::of(request);
            error.maskTexts([&sent](const std::string& text) { return shownStoreAnswer(text, sent); });
        } else {
            error.maskTexts(loggedText);
        }
        throw;
    }
}

}  // namespace pellora
