#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "support/AccountStandIn.h"
#include "support/SignatureCheck.h"
#include "support/StandInService.h"

namespace pellora::test {

// The cloud-document service's V3 side: the document server's routes on one StandInService, the
// drive server's (file histories and search) on another. Every request must be signed with the key
// pair of a live session the account stand-in issued, except the public information of a shared
// link, which anybody may read. Ids the service takes as numbers must come as JSON numbers. Answers
// carry the records each operation's result needs and name the ids the request sent; reading
// positions are kept per user and file. Failures answer a non-2xx status with
// {"result": word, "msg": text}.
class DoviStandIn {
public:
    DoviStandIn(StandInService& documents, StandInService& drive, const AccountStandIn& accounts);
    DoviStandIn(const DoviStandIn&) = delete;
    DoviStandIn& operator=(const DoviStandIn&) = delete;

    // Requests whose signature passed, and those refused for their signature or session.
    int acceptedRequests() const { return accepted_; }
    int refusedRequests() const { return refused_; }

    using Reply = std::function<StandInAnswer(const RecordedRequest&, const StandInSession&)>;

    // A route that answers only requests signed with a live session's key pair; the document
    // service's other stand-ins add their routes through it.
    void serve(StandInService& service, const std::string& method, const std::string& path, Reply reply);
    // The same, before every route of the service registered so far.
    void serveFirst(StandInService& service, const std::string& method, const std::string& path, Reply reply);

private:
    StandInService::Handler checked(Reply reply);
    CheckVerdict authorize(const RecordedRequest& request, StandInSession& session) const;

    void addSearchAndHistoryRoutes(StandInService& drive);
    void addCorpMemoAndLabelRoutes(StandInService& documents);
    void addFileRoutes(StandInService& documents);
    void addGroupAndRoamingRoutes(StandInService& documents);
    void addLinkRoutes(StandInService& documents);
    void addRecycleRoutes(StandInService& documents);

    StandInAnswer getReadMemory(const RecordedRequest& request, const StandInSession& session);
    StandInAnswer setReadMemory(const RecordedRequest& request, const StandInSession& session);

    const AccountStandIn& accounts_;
    std::atomic<int> accepted_{0};
    std::atomic<int> refused_{0};
    std::atomic<long long> nextId_{9000};

    std::mutex lock_;
    // user id and file id -> modification time and the stored value
    std::map<std::pair<std::string, std::string>, std::pair<long long, std::string>> readMemories_;
};

}  // namespace pellora::test
