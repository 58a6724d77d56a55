#pragma once

// What the transfer peer tests share: a folder of their own, the test CA, no proxy from the
// environment, and fresh connections for each test.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>

#include "core/transport/CurlHandlePool.h"
#include "support/PeerProcess.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"
#include "support/TransferFixtures.h"

namespace pellora::test {

class TransferPeerTest : public ::testing::Test {
protected:
    TransferPeerTest() { clearProxyEnvironment(); }
    ~TransferPeerTest() override { clearCurlHandlePool(); }

    // Deployment settings of the test: the test CA and the entries given.
    void deploy(std::map<std::string, std::string> entries = {}) {
        entries["tls/ca_bundle"] = TestCa::instance().caFile();
        // The deployment in force goes first: ending it after the new one began would end both.
        deployment_.reset();
        deployment_ = std::make_unique<TestDeployment>(entries);
    }
    std::string local(const std::string& name) const { return folder_.path().toStdString() + "/" + name; }
    // A file of the test's folder holding bytes; its path.
    std::string source(const std::string& name, const std::string& bytes) const {
        const std::string path = local(name);
        writeBinaryFile(path, bytes);
        return path;
    }

    QTemporaryDir folder_;
    std::unique_ptr<TestDeployment> deployment_;
};

constexpr long long kMiB = 1024 * 1024;

}  // namespace pellora::test
