#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/INimbCallbackVoid.h"

namespace pellora {

// The outcome of one usage-event request. A failed event is queued for a later resend; a
// delivered one sends the newest queued event again. Nobody else hears of either.
class PELLORA_EXPORT NimbInfoCollectCallback : public INimbCallbackVoid {
public:
    NimbInfoCollectCallback(const std::string& event, const std::vector<std::string>& fields);
    NimbInfoCollectCallback(const NimbInfoCollectCallback& other);
    NimbInfoCollectCallback& operator=(const NimbInfoCollectCallback& other);
    ~NimbInfoCollectCallback() override;

    // Never: usage events are not cancelled.
    bool isCanceled() override;
    void onSuccessed() override;
    void onFailed(int code, const std::string& result, const std::string& message) override;

    const std::string& getEvent() const { return event_; }
    const std::vector<std::string>& getFields() const { return fields_; }

private:
    std::string event_;
    std::vector<std::string> fields_;
};

}  // namespace pellora
