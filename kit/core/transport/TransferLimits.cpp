#include "core/transport/TransferLimits.h"

#include <limits>
#include <string>

#include "core/config/DeploymentSettings.h"

namespace pellora {

namespace {

// A positive decimal number that fits max; fallback otherwise.
template <typename Number>
Number positiveSetting(const DeploymentSettings& settings, const char* key, Number fallback) {
    const std::string text = settings.value(key);
    if (text.empty() || text.size() > 18) {
        return fallback;
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return fallback;
        }
        value = value * 10 + (c - '0');
    }
    if (value <= 0 || value > static_cast<long long>(std::numeric_limits<Number>::max())) {
        return fallback;
    }
    return static_cast<Number>(value);
}

}  // namespace

TransferLimits TransferLimits::fromDeployment() {
    const auto settings = DeploymentSettings::current();
    TransferLimits limits;
    limits.maxMemoryBody =
        positiveSetting<int64_t>(*settings, "transport/max_memory_body", kDefaultMaxMemoryBody);
    limits.lowSpeedBytes =
        positiveSetting<long>(*settings, "transport/low_speed_bytes", kDefaultLowSpeedBytes);
    limits.lowSpeedSeconds =
        positiveSetting<long>(*settings, "transport/low_speed_seconds", kDefaultLowSpeedSeconds);
    return limits;
}

}  // namespace pellora
