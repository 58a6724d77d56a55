#include "core/retry/ResolverOverrides.h"

#include "core/address/ResolverHook.h"

namespace pellora {

namespace {

class ProcessResolverOverrides : public IResolverOverrides {
public:
    bool isActive() override { return isResolverHookActive(); }
    void add(const std::string& host, const std::string& address) override {
        addResolverOverride(host, address);
    }
    void remove(const std::string& host) override { removeResolverOverride(host); }
};

}  // namespace

IResolverOverrides& processResolverOverrides() {
    // Never destroyed: tasks the module drains at exit or unload still read it.
    static auto* overrides = new ProcessResolverOverrides;
    return *overrides;
}

}  // namespace pellora
