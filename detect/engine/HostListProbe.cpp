/*
 * Walks a list of addresses by chaining pings: each answer comes back through an IpListCallback
 * that carries the remaining addresses, is reported, and starts the next ping. For the list a, b
 * it pings a with b remaining, then b with nothing remaining, then calls the end.
 */
#include "engine/HostListProbe.h"

#include <memory>

#include "engine/IpListCallback.h"
#include "engine/Ping.h"

namespace pellora::detect {

HostListProbe::HostListProbe(Ping& ping, Report report, End end)
    : ping_(ping), report_(std::move(report)), end_(std::move(end)) {}

void HostListProbe::probeUrlList(const QStringList& urls) {
    probeNextUrl(urls);
}

void HostListProbe::probeNextUrl(const QStringList& urls) {
    if (urls.isEmpty()) {
        if (end_) {
            end_();
        }
        return;
    }
    QStringList rest = urls;
    const QString url = rest.takeFirst();
    // Only the probe itself owns self_, so lock() fails once the probe is destroyed. Capturing
    // this instead would leave a late answer with a dangling pointer.
    const std::weak_ptr<HostListProbe*> self = self_;
    ping_.ping(url, std::make_shared<IpListCallback>(
                        url, rest, [self](const StepReport& report, const QStringList& next) {
                            const std::shared_ptr<HostListProbe*> alive = self.lock();
                            if (!alive) {
                                return;
                            }
                            HostListProbe* probe = *alive;
                            if (probe->report_) {
                                probe->report_(report);
                            }
                            probe->probeNextUrl(next);
                        }));
}

}  // namespace pellora::detect
