#pragma once

namespace pellora {

class HttpResponse;
class ICancelRooter;
class IExecutorListener;
class JsonQtDocument;
class Request;
class RetryStrategy;

// Runs the attempts of one request over the candidates of a strategy: the next candidate is tried
// only after a failure that says another attempt may help, and only while the caller has not
// cancelled. Belongs to one request on one thread.
class RetryExecutor {
public:
    // Neither is owned; both may be null.
    RetryExecutor(ICancelRooter* cancelSource, IExecutorListener* listener);
    virtual ~RetryExecutor();
    RetryExecutor(const RetryExecutor&) = delete;
    RetryExecutor& operator=(const RetryExecutor&) = delete;

    // On return out holds the successful attempt's response. Throws NimbException "retry strategy
    // failed" when there was nothing to try or the caller cancelled before the first attempt; the
    // last attempt's NimbException, unchanged, when it may not be retried or nothing is left to try;
    // NimbException "unknown exception." for anything else an attempt throws.
    void execute(HttpResponse& out, RetryStrategy& strategy, Request& request, JsonQtDocument& json);

protected:
    // One attempt: throws on failure, fills out on success.
    virtual void doExecute(HttpResponse& out, Request& request, JsonQtDocument& json) = 0;

    void setListener(IExecutorListener* listener) { listener_ = listener; }

private:
    bool isCanceled() const;

    ICancelRooter* cancelSource_;
    IExecutorListener* listener_;
};

}  // namespace pellora
