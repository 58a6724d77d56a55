/*
 * Holds one usage event, its name and fields, so that it can wait in the sender's resend queue
 * after its request has ended.
 */
#include "pellora/NimbInfoCollectBean.h"

namespace pellora {

// popCollect returns a bean left like this when the queue is empty.
NimbInfoCollectBean::NimbInfoCollectBean() = default;

NimbInfoCollectBean::NimbInfoCollectBean(const std::string& eventName,
                                         const std::vector<std::string>& eventFields)
    : event(eventName), fields(eventFields) {}

NimbInfoCollectBean::NimbInfoCollectBean(const NimbInfoCollectBean& other) = default;

NimbInfoCollectBean& NimbInfoCollectBean::operator=(const NimbInfoCollectBean& other) = default;

NimbInfoCollectBean::~NimbInfoCollectBean() = default;

}  // namespace pellora
