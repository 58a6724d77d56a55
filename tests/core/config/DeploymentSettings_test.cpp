/*
 * Checks where the deployment settings look for their ini file, what they return for present and
 * absent keys, and what happens to a reader when they are replaced. The path cases change an
 * environment variable of the whole process, so each sets or clears it before asking for the path.
 */
#include "core/config/DeploymentSettings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>

#include "support/TestDeployment.h"

namespace pellora {
namespace {

TEST(DeploymentSettings, EnvironmentNamesTheFile) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("custom.ini").toStdString();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(path) << "[hosts]\naccount=accounts.example.test\n"
                        << "[lists]\naddresses=127.0.0.2,127.0.0.3\n";
    ASSERT_EQ(setenv(DeploymentSettings::kEnvironmentVariable, path.c_str(), 1), 0);
    EXPECT_EQ(DeploymentSettings::defaultPath(), path);

    auto settings = DeploymentSettings::current();
    EXPECT_TRUE(settings->isLoaded());
    EXPECT_EQ(settings->accountHost(), "accounts.example.test");
    // Keys are written as section/name, and a value with commas comes back as one string.
    EXPECT_EQ(settings->value("lists/addresses"), "127.0.0.2,127.0.0.3");
    // A key missing from a loaded file gives an empty string, or the fallback if the caller passes
    // one.
    EXPECT_EQ(settings->noticeHost(), "");
    EXPECT_EQ(settings->value("hosts/notice", "fallback"), "fallback");
    unsetenv(DeploymentSettings::kEnvironmentVariable);
}

TEST(DeploymentSettings, WithoutEnvironmentTheFileLiesBesideTheBinary) {
    unsetenv(DeploymentSettings::kEnvironmentVariable);
    const std::string path = DeploymentSettings::defaultPath();
    // Guards the subtraction below: with a shorter path it would wrap around and substr would
    // throw.
    ASSERT_GE(path.size(), std::string(DeploymentSettings::kFileName).size());
    EXPECT_EQ(path.substr(path.size() - std::string(DeploymentSettings::kFileName).size()),
              DeploymentSettings::kFileName);
    EXPECT_EQ(path.front(), '/');
}

TEST(DeploymentSettings, MissingFileLeavesEveryValueEmpty) {
    DeploymentSettings settings("/nonexistent/pellora/deployment.ini");
    EXPECT_FALSE(settings.isLoaded());
    EXPECT_EQ(settings.accountHost(), "");
    EXPECT_EQ(settings.secretKey(), "");
}

TEST(DeploymentSettings, ShippedExampleIsComplete) {
    DeploymentSettings example(std::string(PELLORA_SOURCE_DIR) + "/deploy/pellora-deployment.ini");
    ASSERT_TRUE(example.isLoaded());
    for (const std::string& host :
         {example.accountHost(), example.documentHost(), example.driveHost(), example.secureDocumentHost(),
          example.openApiHost(), example.noticeHost()}) {
        EXPECT_FALSE(host.empty());
        // Hosts are bare names; a slash would mean that a scheme or a path had slipped in.
        EXPECT_EQ(host.find('/'), std::string::npos) << host;
    }
    EXPECT_EQ(example.accessId().size(), 24u);
    EXPECT_EQ(example.secretKey().size(), 40u);
    EXPECT_EQ(example.secretKey().find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(DeploymentSettings, LoadReplacesTheSettingsInForce) {
    test::TestDeployment first(test::TestDeployment::Entries{{"hosts/account", "first.test"}});
    EXPECT_EQ(DeploymentSettings::current()->accountHost(), "first.test");
    // Keeps the first settings object alive across the replacement, so its values can still be
    // compared afterwards.
    auto held = DeploymentSettings::current();
    test::TestDeployment second(test::TestDeployment::Entries{{"hosts/account", "second.test"}});
    EXPECT_EQ(DeploymentSettings::current()->accountHost(), "second.test");
    EXPECT_EQ(held->accountHost(), "first.test") << "a reader keeps the snapshot it took";
}

}  // namespace
}  // namespace pellora
