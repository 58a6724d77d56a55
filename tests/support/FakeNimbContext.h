/*
 * Gives tests a client identity whose values they can set or clear one by one, and a guard that
 * installs it. The getters read the fields at call time, so a change made after installation shows
 * in the next call. A test usually takes the complete identity, adjusts fields and hands it to a
 * scope, which shares ownership until it ends.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pellora/INimbContext.h"

namespace pellora::test {

// A host's client identity with settable values; an unset value is null.
class FakeNimbContext : public INimbContext {
public:
    std::optional<std::string> platform;
    std::optional<std::string> language;
    std::optional<std::string> appName;
    std::optional<std::string> appVersion;
    std::optional<std::string> appChannel;
    std::optional<std::string> deviceId;
    std::optional<std::string> deviceName;
    std::optional<std::string> deviceType;
    std::optional<std::string> reservedValue;
    std::optional<std::string> clientVersion;
    std::optional<std::string> userAgentCookie;
    std::optional<std::string> appPlatformUId;

    // Every value set to a recognisable text.
    static std::shared_ptr<FakeNimbContext> complete();

    const char* getPlatform() override { return text(platform); }
    const char* getLanguage() override { return text(language); }
    const char* getAppName() override { return text(appName); }
    const char* getAppVersion() override { return text(appVersion); }
    const char* getAppChannel() override { return text(appChannel); }
    const char* getDeviceId() override { return text(deviceId); }
    const char* getDeviceName() override { return text(deviceName); }
    const char* getDeviceType() override { return text(deviceType); }
    const char* getReservedValue() override { return text(reservedValue); }
    const char* getClientVersion() override { return text(clientVersion); }
    const char* getUserAgentCookie() override { return text(userAgentCookie); }
    const char* getAppPlatformUId() override { return text(appPlatformUId); }

private:
    // Keeps unset apart from empty: an unset value gives null, while a value set to "" gives a
    // pointer to an empty string. The pointer belongs to the field's string, so it holds only
    // until that field is changed or the context is destroyed.
    static const char* text(const std::optional<std::string>& value) {
        return value ? value->c_str() : nullptr;
    }
};

// Installs a context as the kit's client identity while it lives; the built-in default comes back
// after.
class ContextScope {
public:
    explicit ContextScope(std::shared_ptr<INimbContext> context);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    // Shared ownership keeps the context alive for the whole scope, even if the caller drops its
    // own pointer.
    std::shared_ptr<INimbContext> context_;
};

}  // namespace pellora::test
