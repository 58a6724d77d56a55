/*
 * Runs one request exchange as a task: doRun sends the request, waits for the checked answer and
 * passes its JSON root to the listener. Exceptions from the send or from the listener leave doRun
 * for NimbTask, which turns them into onFailed.
 */
#include "core/task/NimbRequestTask.h"

#include "core/json/JsonQtDocument.h"
#include "core/task/NimbTaskEcho.h"
#include "core/task/RequestSender.h"
#include "core/transport/Request.h"

namespace pellora {

NimbRequestTask::NimbRequestTask(int type, std::unique_ptr<Request> request, bool useIpList,
                                 std::unique_ptr<NimbTaskListener<JsonQtValue>> listener,
                                 ICancelRooter* cancelSource)
    : NimbTask(type, std::move(listener), cancelSource, std::make_unique<NimbTaskEcho>()),
      request_(std::move(request)),
      useIpList_(useIpList) {}

// The request goes first, then the echo and the listener.
NimbRequestTask::~NimbRequestTask() {
    request_.reset();
}

void NimbRequestTask::doRun() {
    JsonQtDocument json;
    // A throw here skips onSuccessed. Without a listener the request is still sent and its answer
    // dropped.
    sendWithRetry(*request_, getCancelSource(), json);
    // The constructor takes only listeners of JSON answers.
    if (auto* listener = static_cast<NimbTaskListener<JsonQtValue>*>(getCallback())) {
        listener->onSuccessed(json.root());
    }
}

void NimbRequestTask::sendWithRetry(Request& request, ICancelRooter* cancelSource, JsonQtDocument& json) {
    sendCheckedRequest(request, useIpList_, cancelSource, json);
}

}  // namespace pellora
