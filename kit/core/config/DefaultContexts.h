#pragma once

#include <string>

#include "pellora/INimbContext.h"

namespace pellora {

// Built-in stand-ins for contexts the host did not set or has released.

// No client identity: every value is null, so no identity header is sent.
class DefaultNimbContext : public INimbContext {
public:
    static DefaultNimbContext& instance();
    const char* getPlatform() override { return nullptr; }
    const char* getLanguage() override { return nullptr; }
    const char* getAppName() override { return nullptr; }
    const char* getAppVersion() override { return nullptr; }
    const char* getAppChannel() override { return nullptr; }
    const char* getDeviceId() override { return nullptr; }
    const char* getDeviceName() override { return nullptr; }
    const char* getDeviceType() override { return nullptr; }
    const char* getReservedValue() override { return nullptr; }
    const char* getClientVersion() override { return nullptr; }
    const char* getUserAgentCookie() override { return nullptr; }
    const char* getAppPlatformUId() override { return nullptr; }
};

// The deployment's document hosts over HTTPS.
class DefaultNimbDoviContext : public INimbDoviContext {
public:
    static DefaultNimbDoviContext& instance();
    const char* getDoviServer() override { return doviServer_.c_str(); }
    const char* getDriveServer() override { return driveServer_.c_str(); }
    const char* getSecurityDocServer() override { return securityDocServer_.c_str(); }
    const char* getOpenApiServer() override { return openApiServer_.c_str(); }

private:
    DefaultNimbDoviContext();
    std::string doviServer_;
    std::string driveServer_;
    std::string securityDocServer_;
    std::string openApiServer_;
};

// The deployment's account host over HTTPS.
class DefaultNimbAccountContext : public INimbAccountContext {
public:
    static DefaultNimbAccountContext& instance();
    const char* getAccountServer() override { return accountServer_.c_str(); }

private:
    DefaultNimbAccountContext();
    std::string accountServer_;
};

// "https://" + host, or "" when the deployment names no host.
std::string builtInServerUrl(const std::string& host);

}  // namespace pellora
