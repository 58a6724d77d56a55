/*
 * Sends a filled builder either as a task or on the calling thread. post() hands the listener over
 * to the task; send() needs none and works through answer instead.
 */
#include "api/ServiceApi.h"

#include <utility>

#include "core/sign/SignReqBuilder.h"
#include "core/task/DefCancelRooter.h"
#include "core/task/NimbTask.h"
#include "core/task/RequestSender.h"
#include "core/task/TransferCancelSource.h"
#include "core/transport/Request.h"

namespace pellora {

ServiceApi::ServiceApi(int serviceKind) : ApiSignRequest(serviceKind) {}

ServiceApi::~ServiceApi() = default;

void ServiceApi::post(SignReqBuilder& builder, bool useIpList, std::unique_ptr<Listener> listener,
                      int collectFlags) {
    if (collectFlags == 0) {
        submitRequest(builder, useIpList, std::move(listener));
        return;
    }
    // Taken before the move: listener is null once createTask has it, but dispatchTask still needs
    // to know which one it was.
    const Listener* taskListener = listener.get();
    std::unique_ptr<NimbTask> task = createTask(builder.build(), useIpList, std::move(listener));
    task->setCollectFlags(collectFlags);
    dispatchTask(std::move(task), taskListener);
}

void ServiceApi::send(SignReqBuilder& builder, bool useIpList, JsonQtDocument& answer) {
    if (transfer_ == nullptr) {
        sendSync(builder, useIpList, &DefCancelRooter::instance(), answer);
        return;
    }
    // Declared before request, which is given a pointer to it, so that it is destroyed after the
    // request.
    TransferCancelSource cancel(transfer_);
    const std::unique_ptr<Request> request = builder.build();
    request->setProgressCallback(&cancel, false, 0, 0);
    sendCheckedRequest(*request, useIpList, &cancel, answer);
}

}  // namespace pellora
