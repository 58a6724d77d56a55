#pragma once

#include <map>
#include <mutex>
#include <string>

#include "support/AccountStandIn.h"
#include "support/StandInService.h"

namespace pellora::test {

// The notice service's settings under "/p/setting" on a StandInService: the session proof is the
// cookie jov_sid of a session the account stand-in issued; requests are not signed.
class NoticeStandIn {
public:
    NoticeStandIn(StandInService& service, const AccountStandIn& accounts);
    NoticeStandIn(const NoticeStandIn&) = delete;
    NoticeStandIn& operator=(const NoticeStandIn&) = delete;

private:
    StandInAnswer get(const RecordedRequest& request);
    StandInAnswer put(const RecordedRequest& request);
    bool sessionFromCookie(const RecordedRequest& request, StandInSession& out) const;

    const AccountStandIn& accounts_;
    mutable std::mutex lock_;
    // user id, app id, group -> key -> value
    std::map<std::string, std::map<std::string, std::string>> settings_;
};

}  // namespace pellora::test
