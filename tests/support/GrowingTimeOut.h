#pragma once

namespace pellora::test {

// For a test whose peer must act within a short time-out (answer the exchange before it runs
// out, or have the request in hand before a late answer): on a busy machine the peer may not be
// scheduled in time, and such a run shows nothing either way. The run is then made again with a
// time-out four times as long, up to lastMs; on a quiet machine the first, short one serves.
// run(timeoutMs) returns whether it could show what it is there for (and then checks it).
// Returns the time-out of that run; 0 when none could.
template <typename Run>
int withGrowingTimeOut(int firstMs, int lastMs, Run run) {
    for (int timeoutMs = firstMs; timeoutMs <= lastMs; timeoutMs *= 4) {
        if (run(timeoutMs)) {
            return timeoutMs;
        }
    }
    return 0;
}

}  // namespace pellora::test
