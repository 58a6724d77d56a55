#include "core/config/DefaultContexts.h"

#include "core/config/DeploymentSettings.h"

namespace pellora {

std::string builtInServerUrl(const std::string& host) {
    return host.empty() ? std::string() : "https://" + host;
}

DefaultNimbContext& DefaultNimbContext::instance() {
    static DefaultNimbContext context;
    return context;
}

DefaultNimbDoviContext::DefaultNimbDoviContext() {
    auto deployment = DeploymentSettings::current();
    doviServer_ = builtInServerUrl(deployment->documentHost());
    driveServer_ = builtInServerUrl(deployment->driveHost());
    securityDocServer_ = builtInServerUrl(deployment->secureDocumentHost());
    openApiServer_ = builtInServerUrl(deployment->openApiHost());
}

DefaultNimbDoviContext& DefaultNimbDoviContext::instance() {
    static DefaultNimbDoviContext context;
    return context;
}

DefaultNimbAccountContext::DefaultNimbAccountContext()
    : accountServer_(builtInServerUrl(DeploymentSettings::current()->accountHost())) {}

DefaultNimbAccountContext& DefaultNimbAccountContext::instance() {
    static DefaultNimbAccountContext context;
    return context;
}

}  // namespace pellora
