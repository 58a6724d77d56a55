#pragma once

#include <QStringList>
#include <functional>
#include <memory>

#include "engine/StepReport.h"

namespace pellora::detect {

class Ping;

// Probes the hosts of a list one after the other, each on its own, whatever the previous one
// gave: the controller's probeUrlList and probeNextUrl. Each host's report goes out as soon as it
// is known; the end comes after the last one (at once for an empty list). A probe's answer that
// arrives after this object has gone is dropped.
class HostListProbe {
public:
    using Report = std::function<void(const StepReport& report)>;
    using End = std::function<void()>;

    HostListProbe(Ping& ping, Report report, End end);
    HostListProbe(const HostListProbe&) = delete;
    HostListProbe& operator=(const HostListProbe&) = delete;

    void probeUrlList(const QStringList& urls);
    void probeNextUrl(const QStringList& urls);

private:
    Ping& ping_;
    Report report_;
    End end_;
    std::shared_ptr<HostListProbe*> self_ = std::make_shared<HostListProbe*>(this);
};

}  // namespace pellora::detect
