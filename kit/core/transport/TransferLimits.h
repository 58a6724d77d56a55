#pragma once

#include <cstdint>

namespace pellora {

// Bounds every exchange keeps, from the deployment's [transport] values; a missing, unreadable or
// non-positive value keeps its default.
struct TransferLimits {
    static constexpr int64_t kDefaultMaxMemoryBody = 64LL * 1024 * 1024;
    static constexpr long kDefaultLowSpeedBytes = 1;
    static constexpr long kDefaultLowSpeedSeconds = 60;

    // Largest body held in memory: a request body sent from memory, an answer body kept in
    // memory and its inflated gzip form. Bodies streamed from or to files are not limited.
    int64_t maxMemoryBody = kDefaultMaxMemoryBody;
    // An exchange fails once fewer than lowSpeedBytes per second arrived for lowSpeedSeconds, so a
    // stalled peer cannot hold a pool thread until the total time-out.
    long lowSpeedBytes = kDefaultLowSpeedBytes;
    long lowSpeedSeconds = kDefaultLowSpeedSeconds;

    static TransferLimits fromDeployment();
};

}  // namespace pellora
