/*
 * Reads the transfer bounds from the deployment settings and caches them per thread.
 * fromDeployment compares the current settings object with the one last read, and only when it
 * differs does limitsOf parse the texts again through positiveSetting. Callers get a copy, so
 * later changes do not affect an exchange under way.
 */
#include "core/transport/TransferLimits.h"

#include <limits>
#include <memory>
#include <string>

#include "core/config/DeploymentSettings.h"

namespace pellora {

namespace {

// A positive decimal number that fits max; fallback otherwise.
template <typename Number>
Number positiveSetting(const DeploymentSettings& settings, const char* key, Number fallback) {
    const std::string& text = settings.text(key);
    // Eighteen digits always fit a long long, so the loop below cannot overflow.
    if (text.empty() || text.size() > 18) {
        return fallback;
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return fallback;
        }
        // "1024" grows as 1, 10, 102, 1024. A sign, blank or unit suffix has already led to the
        // fallback.
        value = value * 10 + (c - '0');
    }
    // Where long has 32 bits, 3000000000 is too large for the low-speed values and gives the
    // fallback.
    if (value <= 0 || value > static_cast<long long>(std::numeric_limits<Number>::max())) {
        return fallback;
    }
    return static_cast<Number>(value);
}

TransferLimits limitsOf(const DeploymentSettings& settings) {
    TransferLimits limits;
    limits.maxMemoryBody = positiveSetting<int64_t>(settings, "transport/max_memory_body",
                                                    TransferLimits::kDefaultMaxMemoryBody);
    limits.lowSpeedBytes =
        positiveSetting<long>(settings, "transport/low_speed_bytes", TransferLimits::kDefaultLowSpeedBytes);
    limits.lowSpeedSeconds = positiveSetting<long>(settings, "transport/low_speed_seconds",
                                                   TransferLimits::kDefaultLowSpeedSeconds);
    return limits;
}

}  // namespace

TransferLimits TransferLimits::fromDeployment() {
    // Worked out once per settings object and thread: every exchange asks.
    thread_local std::weak_ptr<const DeploymentSettings> readFrom;
    thread_local TransferLimits limits;
    const std::shared_ptr<const DeploymentSettings> settings = DeploymentSettings::current();
    // owner_before compares ownership, not addresses: neither side ordering before the other means
    // the same settings object. The weak pointer does not keep old settings alive, yet it holds
    // their control block, so a new object cannot be mistaken for them.
    if (readFrom.owner_before(settings) || settings.owner_before(readFrom) || readFrom.expired()) {
        limits = limitsOf(*settings);
        readFrom = settings;
    }
    return limits;
}

}  // namespace pellora
