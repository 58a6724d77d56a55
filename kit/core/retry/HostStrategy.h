#pragma once

#include "core/retry/RetryStrategy.h"

#include <string>

namespace pellora {

// A strategy for the requests of one host.
class HostStrategy : public RetryStrategy {
public:
    HostStrategy(int kind, const std::string& host) : RetryStrategy(kind), host_(host) {}
    ~HostStrategy() override;

    const std::string& getHost() const { return host_; }

private:
    std::string host_;
};

}  // namespace pellora
