#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "engine/PingCallBack.h"
#include "engine/StepReport.h"

namespace pellora::detect {

// The outcome of probing one host of a list: its report, then the hosts still to probe go back
// to the controller. A callback without a continuation does nothing.
class IpListCallback : public PingCallBack {
public:
    using Continue = std::function<void(const StepReport& report, const QStringList& rest)>;

    IpListCallback(const QString& url, const QStringList& rest, Continue next);

    void onSuccess() override;
    void onFailed(const QString& error) override;

private:
    QString url_;
    QStringList rest_;
    Continue next_;
};

}  // namespace pellora::detect
