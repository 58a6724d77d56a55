/*
 * Runs one request against successive candidates until an attempt succeeds or the failure is
 * final. The strategy supplies the iterator, the iterator readies the request, and the subclass's
 * doExecute sends it. The outcome then goes to the strategy first and to the listener second.
 */
#include "core/retry/RetryExecutor.h"

#include "core/retry/IExecutorListener.h"
#include "core/retry/RetryStrategy.h"
#include "core/retry/RsSniffer.h"
#include "core/transport/HttpResponse.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "pellora/ICancelRooter.h"

#include <memory>
#include <utility>

namespace pellora {

RetryExecutor::RetryExecutor(ICancelRooter* cancelSource, IExecutorListener* listener)
    : cancelSource_(cancelSource), listener_(listener) {}

RetryExecutor::~RetryExecutor() = default;

bool RetryExecutor::isCanceled() const {
    return cancelSource_ != nullptr && cancelSource_->isCanceled();
}

void RetryExecutor::execute(HttpResponse& out, RetryStrategy& strategy, Request& request,
                            JsonQtDocument& json) {
    const std::unique_ptr<RsSniffer> iterator = strategy.createIterator();
    if (!iterator->hasNext() || isCanceled()) {
        throw NimbException("retry strategy failed");
    }
    for (int attempt = 0;; ++attempt) {
        iterator->apply(request);
        // The request dump shows which attempt an exchange was.
        request.setRetryTimes(attempt);
        if (listener_ != nullptr) {
            listener_->beforeAttempt(*iterator, request, attempt);
        }
        // New for each attempt, so nothing a failed attempt filled in can reach out, which is
        // written only after a success.
        HttpResponse response;
        try {
            doExecute(response, request, json);
        } catch (const NimbException& error) {
            // Reported before the next attempt, so concurrent requests of the host already avoid a
            // failing address.
            strategy.onFailure(*iterator, error);
            if (listener_ != nullptr) {
                listener_->afterAttempt(*iterator, request, &error, attempt);
            }
            // Asked after the strategy and the listener have seen the failure, so a cancel that
            // arrives during those calls still stops the loop.
            const bool goOn = iterator->hasNext() && !isCanceled();
            if (!error.isRetryable() || !goOn) {
                throw;
            }
            continue;
        } catch (...) {
            // Ends the loop whatever candidates remain; neither onFailure nor afterAttempt is
            // called for it.
            throw NimbException("unknown exception.");
        }
        strategy.onSuccess(*iterator);
        if (listener_ != nullptr) {
            listener_->afterAttempt(*iterator, request, nullptr, attempt);
        }
        out = std::move(response);
        return;
    }
}

}  // namespace pellora
