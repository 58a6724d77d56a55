#pragma once

namespace pellora {

// Client identity supplied by the host. Every text is UTF-8; null means "no value".
class INimbContext {
public:
    virtual ~INimbContext() {}
    virtual const char* getPlatform() = 0;
    virtual const char* getLanguage() = 0;
    virtual const char* getAppName() = 0;
    virtual const char* getAppVersion() = 0;
    virtual const char* getAppChannel() = 0;
    virtual const char* getDeviceId() = 0;
    virtual const char* getDeviceName() = 0;
    virtual const char* getDeviceType() = 0;
    virtual const char* getReservedValue() = 0;
    virtual const char* getClientVersion() = 0;
    virtual const char* getUserAgentCookie() = 0;
    virtual const char* getAppPlatformUId() = 0;
};

// Server URLs of the document services: scheme and host, no trailing slash; null when unknown.
class INimbDoviContext {
public:
    virtual ~INimbDoviContext() {}
    virtual const char* getDoviServer() = 0;
    virtual const char* getDriveServer() = 0;
    virtual const char* getSecurityDocServer() = 0;
    virtual const char* getOpenApiServer() = 0;
};

// Server URL of the account service.
class INimbAccountContext {
public:
    virtual ~INimbAccountContext() {}
    virtual const char* getAccountServer() = 0;
};

}  // namespace pellora
