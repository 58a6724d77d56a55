#pragma once

#include <atomic>
#include <string>

#include "support/DoviStandIn.h"
#include "support/StandInService.h"

namespace pellora::test {

// The cloud-document service's V1 side (groups, devices, notes, messages, its own sign-in
// operations, light links, roaming records, folders, users, per-user resources, search, cards and
// remarks) on the document server's StandInService. Its routes go through the V3 stand-in, so they
// check the same session signatures and count in its tallies. Ids come as JSON strings; the
// redirect path must carry the signing session's own id and the roaming switch path its user's
// id. Answers carry the records each operation's result needs. Failures answer a non-2xx status
// with {"result": word, "msg": text}.
class DoviV1StandIn {
public:
    // The access code of every light link this stand-in knows.
    static constexpr char kLinkChkcode[] = "k3y9";

    DoviV1StandIn(StandInService& documents, DoviStandIn& service);
    DoviV1StandIn(const DoviV1StandIn&) = delete;
    DoviV1StandIn& operator=(const DoviV1StandIn&) = delete;

private:
    void addGroupRoutes(StandInService& documents);
    void addSmallClientRoutes(StandInService& documents);
    void addLightlinkRoutes(StandInService& documents);
    void addRoamingAndFolderRoutes(StandInService& documents);
    void addUserRoutes(StandInService& documents);
    void addSearchAndRemarkRoutes(StandInService& documents);

    DoviStandIn& service_;
    std::atomic<long long> nextId_{7000};
};

}  // namespace pellora::test
