/*
 * Turns a request builder into a task or into a blocking exchange. The task path runs from submit
 * through submitRequest and postRequest, where createTask wraps request and listener, to
 * dispatchTask, which picks the pool or the calling thread. sendSync uses neither task nor
 * listener, so its failures reach the caller as exceptions instead of through onFailed.
 */
#include "core/task/ApiSignRequest.h"

#include "core/json/JsonQtValue.h"
#include "core/sign/SignCommon.h"
#include "core/sign/SignReqBuilder.h"
#include "core/task/DefCancelRooter.h"
#include "core/task/NimbRequestTask.h"
#include "core/task/RequestSender.h"
#include "core/task/TaskPoolRegistry.h"
#include "core/transport/Request.h"
#include "pellora/Session.h"

namespace pellora {

ApiSignRequest::ApiSignRequest(int serviceKind) : serviceKind_(serviceKind) {}

ApiSignRequest::~ApiSignRequest() = default;

std::unique_ptr<SignReqBuilder> ApiSignRequest::createBuilderForServer(const std::string& server,
                                                                       int methodCode,
                                                                       const Session* session) {
    return std::make_unique<SignReqBuilder>(server, session ? session->getKeyPair() : emptySignKeyPair,
                                            methodCode);
}

std::unique_ptr<SignReqBuilder> ApiSignRequest::createBuilder(int methodCode, const Session* session) {
    return createBuilderForServer(getServer(), methodCode, session);
}

std::unique_ptr<NimbTask> ApiSignRequest::createTask(std::unique_ptr<Request> request, bool useIpList,
                                                     std::unique_ptr<Listener> listener) {
    // Read before the move empties listener; the pointer stays valid because the task owns the
    // object. A null listener gives a null cancel source, and then only stopping the pools cancels
    // the task.
    ICancelRooter* cancelSource = listener.get();
    return std::make_unique<NimbRequestTask>(serviceKind_, std::move(request), useIpList, std::move(listener),
                                             cancelSource);
}

// Returns 0 on every path, so the outcome of the task is known only through its listener.
int ApiSignRequest::dispatchTask(std::unique_ptr<NimbTask> task, const Listener* listener) {
    if (!task) {
        return 0;
    }
    // Asked before start() takes the task, since the listener may be gone with it afterwards. A
    // null listener counts as asynchronous.
    if (listener && !listener->isTaskAsync()) {
        task->run();
        return 0;
    }
    TaskPoolRegistry::instance().start(std::move(task));
    return 0;
}

int ApiSignRequest::postRequest(std::unique_ptr<Request> request, bool useIpList,
                                std::unique_ptr<Listener> listener) {
    // Must be its own statement: the order in which call arguments are evaluated is unspecified,
    // so the move could come first and leave null here.
    const Listener* taskListener = listener.get();
    return dispatchTask(createTask(std::move(request), useIpList, std::move(listener)), taskListener);
}

int ApiSignRequest::submitRequest(SignReqBuilder& builder, bool useIpList,
                                  std::unique_ptr<Listener> listener) {
    return postRequest(builder.build(), useIpList, std::move(listener));
}

int ApiSignRequest::submit(SignReqBuilder& builder, std::unique_ptr<Listener> listener) {
    return submitRequest(builder, false, std::move(listener));
}

void ApiSignRequest::sendSync(SignReqBuilder& builder, bool useIpList, ICancelRooter* cancelSource,
                              JsonQtDocument& json) {
    const std::unique_ptr<Request> request = builder.build();
    sendCheckedRequest(*request, useIpList, cancelSource, json);
}

void ApiSignRequest::sendSyncDefault(SignReqBuilder& builder, JsonQtDocument& json) {
    sendSync(builder, false, &DefCancelRooter::instance(), json);
}

}  // namespace pellora
