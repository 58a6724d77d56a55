/*
 * Decides what becomes of an event once its request ends: a failure puts it on the sender's resend
 * queue, a success takes one queued event out and sends it again. The resent event gets a callback
 * of its own, so a run of successes drains the queue one by one.
 */
#include "pellora/NimbInfoCollectCallback.h"

#include "pellora/NimbInfoCollectBase.h"

namespace pellora {

NimbInfoCollectCallback::NimbInfoCollectCallback(const std::string& event,
                                                 const std::vector<std::string>& fields)
    : event_(event), fields_(fields) {}

NimbInfoCollectCallback::NimbInfoCollectCallback(const NimbInfoCollectCallback& other) = default;

NimbInfoCollectCallback& NimbInfoCollectCallback::operator=(const NimbInfoCollectCallback& other) = default;

NimbInfoCollectCallback::~NimbInfoCollectCallback() = default;

bool NimbInfoCollectCallback::isCanceled() {
    return false;
}

void NimbInfoCollectCallback::onSuccessed() {
    // The server is reachable again: one queued event gets another chance.
    NimbInfoCollectBase& sender = NimbInfoCollectBase::instance();
    NimbInfoCollectBean queued;
    // The newest entry comes first: with A then B queued, B is resent and A waits for the next
    // success.
    if (sender.takeCollect(queued)) {
        sender.sendInfo(queued.event, queued.fields);
    }
}

void NimbInfoCollectCallback::onFailed(int /*code*/, const std::string& /*result*/,
                                       const std::string& /*message*/) {
    // Queued whatever the code, with no timer: it waits for another event's success.
    NimbInfoCollectBase::instance().pushCollect(NimbInfoCollectBean(event_, fields_));
}

}  // namespace pellora
