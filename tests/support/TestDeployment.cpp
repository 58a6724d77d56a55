/*
 * Merges a test's entries over the defaults, writes them as an INI file in a temporary folder and
 * has DeploymentSettings load it. The destructor loads the earlier file again, so objects whose
 * lifetimes overlap must end in reverse order of their creation.
 */
#include "support/TestDeployment.h"

#include <QTemporaryDir>
#include <fstream>

#include "core/config/DeploymentSettings.h"

namespace pellora::test {

std::map<std::string, std::string> TestDeployment::defaults() {
    return {
        {"hosts/account", "account.pellora.test"},
        {"hosts/document", "dovi.pellora.test"},
        {"hosts/drive", "drive.pellora.test"},
        {"hosts/secure_document", "securedoc.pellora.test"},
        {"hosts/open_api", "openapi.pellora.test"},
        {"hosts/notice", "notice.pellora.test"},
        {"account/access_id", "dGVzdC1hY2Nlc3MtaWQtMQ=="},
        {"account/secret_key", "0123456789abcdef0123456789abcdef01234567"},
    };
}

TestDeployment::TestDeployment(const std::map<std::string, std::string>& entries)
    : folder_(std::make_unique<QTemporaryDir>()), previous_(DeploymentSettings::current()->filePath()) {
    std::map<std::string, std::string> values = defaults();
    for (const auto& [key, value] : entries) {
        // An entry replaces the default of the same key; other keys are added.
        values[key] = value;
    }
    std::map<std::string, std::map<std::string, std::string>> groups;
    for (const auto& [key, value] : values) {
        // "hosts/account" becomes key "account" in section "hosts"; grouping first lets each
        // section header appear once.
        const auto slash = key.find('/');
        groups[key.substr(0, slash)][key.substr(slash + 1)] = value;
    }
    path_ = folder_->filePath("deployment.ini").toStdString();
    std::ofstream file(path_);
    for (const auto& [group, keys] : groups) {
        file << '[' << group << "]\n";
        for (const auto& [key, value] : keys) {
            file << key << '=' << value << '\n';
        }
    }
    // Closing flushes the text, which must be on disk before load() reads it.
    file.close();
    DeploymentSettings::load(path_);
}

TestDeployment::~TestDeployment() {
    DeploymentSettings::load(previous_);
}

}  // namespace pellora::test
