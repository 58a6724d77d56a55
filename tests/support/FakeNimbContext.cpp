/*
 * Builds a fully filled client identity for tests and ties its installation in the global
 * configuration to a scope's lifetime.
 */
#include "support/FakeNimbContext.h"

#include "core/config/NimbConfig.h"

namespace pellora::test {

std::shared_ptr<FakeNimbContext> FakeNimbContext::complete() {
    auto context = std::make_shared<FakeNimbContext>();
    context->platform = "linux-x64";
    context->language = "zh-CN";
    context->appName = "writer";
    context->appVersion = "11.2.0";
    context->appChannel = "beta";
    context->deviceId = "device-0042";
    context->deviceName = "desk";
    context->deviceType = "pc";
    context->reservedValue = "reserved";
    context->clientVersion = "3.1";
    context->userAgentCookie = "ua-cookie";
    context->appPlatformUId = "pc-suite";
    return context;
}

ContextScope::ContextScope(std::shared_ptr<INimbContext> context) : context_(std::move(context)) {
    NimbConfig::instance().setContext(context_);
}

// Installs an empty pointer, not the context that was there before, so ending an inner scope also
// uninstalls an outer one's context.
ContextScope::~ContextScope() {
    NimbConfig::instance().setContext(std::weak_ptr<INimbContext>());
}

}  // namespace pellora::test
