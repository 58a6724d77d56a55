/*
 * Turns a finished HTTP exchange into a self-contained record and passes it to the installed dump
 * handler. The handler is shared by all threads and guarded by a mutex, which is held only to copy
 * or replace the pointer, not during the dump itself. Without a handler, dump returns before it
 * gathers anything.
 */
#include "core/logging/ReqResDumper.h"

#include "core/transport/HttpResponse.h"

#include <mutex>

namespace pellora {

namespace {

std::mutex& handlerLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<ReqResDumper::IDumpHandler>& installedHandler() {
    static std::shared_ptr<ReqResDumper::IDumpHandler> handler;
    return handler;
}

std::shared_ptr<ReqResDumper::IDumpHandler> currentHandler() {
    std::lock_guard<std::mutex> guard(handlerLock());
    return installedHandler();
}

}  // namespace

// A null handler switches dumping off.
void setDumpHandler(std::shared_ptr<ReqResDumper::IDumpHandler> handler) {
    std::lock_guard<std::mutex> guard(handlerLock());
    installedHandler() = std::move(handler);
}

// The pointer carries no ownership: it stays valid only while the handler remains installed or
// someone else holds it.
ReqResDumper::IDumpHandler* getDumpHandler() {
    return currentHandler().get();
}

ReqResDumper::Exchange ReqResDumper::makeExchange(const Request& request, const HttpResponse& response,
                                                  const CurlTransfer& transfer, bool details) {
    Exchange exchange;
    exchange.url = transfer.getUrl();
    exchange.methodName = request.getMethodName();
    exchange.info = request.getInfo();
    exchange.address = transfer.getAddressInfo();
    exchange.curlCode = response.getCurlCode();
    exchange.status = response.getStatus();
    exchange.success = response.isSuccess();
    // Without details the record ends here, with headers, bodies and credentials left empty, which
    // spares copying large bodies.
    if (!details) {
        return exchange;
    }
    CurlDebugInfo debug = transfer.getDebugInfo();
    exchange.sentHeaders = std::move(debug.sentHeaders);
    exchange.requestBody = transfer.getBodyData();
    exchange.responseHeaders = response.getHeaders();
    exchange.responseBody = response.getBody();
    if (exchange.curlCode != 0) {
        exchange.curlReport = std::move(debug.text);
    }
    // Credentials are gathered only for requests marked as having a secret query.
    if (exchange.info.secretQuery) {
        exchange.credentials = SentCredentials::of(request);
    }
    return exchange;
}

void ReqResDumper::dump(Request& request, HttpResponse& response, CurlTransfer& transfer) {
    // The handler is held for the call, so replacing it meanwhile cannot pull it away.
    const std::shared_ptr<IDumpHandler> handler = currentHandler();
    if (!handler) {
        return;
    }
    // A dump never fails the exchange it describes.
    try {
        // The handler is asked first, with the outcome, so it can want details for failures only,
        // for example.
        handler->dumpOwned(
            makeExchange(request, response, transfer, handler->wantsDetails(response.isSuccess())));
    } catch (...) {
    }
}

}  // namespace pellora
