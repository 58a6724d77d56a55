#pragma once

#include <cstdint>
#include <memory>

#include "core/task/IProcessCallback.h"
#include "pellora/INimbProcessCallback.h"
#include "pellora/NimbProcessCancel.h"

namespace pellora {

// The progress part of a transfer's adapter: forwards rising progress values to the host and owns
// the transfer's cancel flag, which the host sets through the weak reference handed to it here.
class ApiProcessResult : public IProcessCallback {
public:
    explicit ApiProcessResult(std::weak_ptr<INimbProcessCallback> callback);

    // Only values above the last one forwarded reach the host; the first (0 or more) always does.
    void progress(double total, double done) override;
    bool isCanceled() override;

    // Around the SHA-1 of an upload's file; the host's results are passed back and not used.
    int64_t onHashBegin();
    int64_t onHashEnd();

    const std::shared_ptr<NimbProcessCancel>& getProcessCancel() const { return cancel_; }

private:
    double lastProgress_ = -1.0;
    std::weak_ptr<INimbProcessCallback> callback_;
    std::shared_ptr<NimbProcessCancel> cancel_;
};

}  // namespace pellora
