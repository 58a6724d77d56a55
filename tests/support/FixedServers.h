#pragma once

// The server addresses a host names to the kit, fixed for the context's lifetime. Only the kit's
// public interface: the benchmarks use it as well.
#include <string>
#include <utility>

#include "pellora/INimbContext.h"

namespace pellora::test {

class FixedAccountServer : public INimbAccountContext {
public:
    explicit FixedAccountServer(std::string server) : server_(std::move(server)) {}
    const char* getAccountServer() override { return server_.c_str(); }

private:
    const std::string server_;
};

// The document and drive servers; no security-document or open-API server.
class FixedDoviServers : public INimbDoviContext {
public:
    // One service answering as both.
    explicit FixedDoviServers(const std::string& server) : FixedDoviServers(server, server) {}
    FixedDoviServers(std::string dovi, std::string drive)
        : dovi_(std::move(dovi)), drive_(std::move(drive)) {}
    const char* getDoviServer() override { return dovi_.c_str(); }
    const char* getDriveServer() override { return drive_.c_str(); }
    const char* getSecurityDocServer() override { return nullptr; }
    const char* getOpenApiServer() override { return nullptr; }

private:
    const std::string dovi_;
    const std::string drive_;
};

}  // namespace pellora::test
