#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pellora {

// Values of one deployment of the kit: service host names, the application key pair, the trust
// store. They are read from one ini file: the path in PELLORA_DEPLOYMENT, else
// pellora-deployment.ini beside the library. A missing file leaves every value empty.
class DeploymentSettings {
public:
    static constexpr const char* kEnvironmentVariable = "PELLORA_DEPLOYMENT";
    static constexpr const char* kFileName = "pellora-deployment.ini";

    // The settings in force; loaded on first use.
    static std::shared_ptr<const DeploymentSettings> current();
    // Replaces the settings in force with those of another file (tests, hosts that move the file).
    static void load(const std::string& path);
    // The file the settings come from when none was loaded explicitly.
    static std::string defaultPath();

    const std::string& filePath() const { return path_; }
    bool isLoaded() const { return loaded_; }

    // A value by "group/key"; the fallback when the file lacks it.
    std::string value(const std::string& key, const std::string& fallback = std::string()) const;
    // The value by "group/key" without a copy, "" when the file lacks it; valid while this object
    // lives.
    const std::string& text(std::string_view key) const;

    static constexpr const char* kAccountHostKey = "hosts/account";
    static constexpr const char* kDocumentHostKey = "hosts/document";
    static constexpr const char* kCaBundleKey = "tls/ca_bundle";

    std::string accountHost() const { return value(kAccountHostKey); }
    std::string documentHost() const { return value(kDocumentHostKey); }
    std::string driveHost() const { return value("hosts/drive"); }
    std::string secureDocumentHost() const { return value("hosts/secure_document"); }
    std::string openApiHost() const { return value("hosts/open_api"); }
    std::string noticeHost() const { return value("hosts/notice"); }
    std::string accessId() const { return value("account/access_id"); }
    std::string secretKey() const { return value("account/secret_key"); }
    std::string caBundle() const { return value(kCaBundleKey); }
    std::string registryFile() const { return value("platform/registry_file"); }

    explicit DeploymentSettings(const std::string& path);

private:
    struct Values;
    std::string path_;
    bool loaded_ = false;
    std::shared_ptr<const Values> values_;
};

}  // namespace pellora
