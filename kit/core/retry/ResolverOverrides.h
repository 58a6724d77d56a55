#pragma once

#include <string>

namespace pellora {

// The calls into the resolver hook that the address iterators make; tests put in their own.
class IResolverOverrides {
public:
    virtual ~IResolverOverrides() = default;
    virtual bool isActive() = 0;
    virtual void add(const std::string& host, const std::string& address) = 0;
    virtual void remove(const std::string& host) = 0;
};

// The process's resolver hook.
IResolverOverrides& processResolverOverrides();

}  // namespace pellora
