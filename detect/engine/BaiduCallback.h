#pragma once

#include <QString>
#include <functional>

#include "engine/PingCallBack.h"
#include "engine/StepReport.h"

namespace pellora::detect {

// The outcome of the local network probe (the reference web site): the report names the second
// reference address in either case, then the run goes on. The continuation is the controller's;
// a callback without one does nothing.
class BaiduCallback : public PingCallBack {
public:
    using Continue = std::function<void(const StepReport& report)>;

    BaiduCallback(const QString& secondReferenceUrl, Continue next);

    void onSuccess() override;
    void onFailed(const QString& error) override;

private:
    QString url_;
    Continue next_;
};

}  // namespace pellora::detect
