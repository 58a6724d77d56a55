#include "core/config/DefaultContexts.h"

#include "core/config/DeploymentSettings.h"

namespace pellora {

std::string builtInServerUrl(const std::string& host) {
    return host.empty() ? std::string() : "https://" + host;
}

// The built-in contexts are never destroyed: tasks the module drains at exit or unload still read
// them when the host's contexts are gone.
DefaultNimbContext& DefaultNimbContext::instance() {
    static auto* context = new DefaultNimbContext;
    return *context;
}

DefaultNimbDoviContext::DefaultNimbDoviContext() {
    auto deployment = DeploymentSettings::current();
    doviServer_ = builtInServerUrl(deployment->documentHost());
    driveServer_ = builtInServerUrl(deployment->driveHost());
    securityDocServer_ = builtInServerUrl(deployment->secureDocumentHost());
    openApiServer_ = builtInServerUrl(deployment->openApiHost());
}

DefaultNimbDoviContext& DefaultNimbDoviContext::instance() {
    static auto* context = new DefaultNimbDoviContext;
    return *context;
}

DefaultNimbAccountContext::DefaultNimbAccountContext()
    : accountServer_(builtInServerUrl(DeploymentSettings::current()->accountHost())) {}

DefaultNimbAccountContext& DefaultNimbAccountContext::instance() {
    static auto* context = new DefaultNimbAccountContext;
    return *context;
}

}  // namespace pellora
