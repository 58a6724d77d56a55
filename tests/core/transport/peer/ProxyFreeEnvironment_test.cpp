// Every transport test runs without the proxy variables of the environment that started it.
#include "support/PeerProcess.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

class ProxyFreeEnvironment : public ::testing::Environment {
public:
    void SetUp() override { test::clearProxyEnvironment(); }
};

// gtest owns registered environments.
[[maybe_unused]] ::testing::Environment* const kProxyFree =
    ::testing::AddGlobalTestEnvironment(new ProxyFreeEnvironment);

}  // namespace
}  // namespace pellora
