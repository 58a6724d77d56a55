#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "support/AccountStandIn.h"
#include "support/StandInService.h"

namespace pellora::detect::test {

// The account service's stand-in on 127.0.0.1, .2 and .3 (the kit knows the two others as
// addresses of the account host), and the kit's deployment settings pointing at it. Made once per
// test process, before the first controller: the kit reads its deployment when its module starts.
class KitPeers {
public:
    static constexpr const char* kAccount = "tester@pellora.test";
    static constexpr const char* kPassword = "abc1234567";
    static constexpr const char* kAccountHost = "127.0.0.1";

    static KitPeers& instance();

    pellora::test::StandInService& service() { return *service_; }
    pellora::test::AccountStandIn& accounts() { return *accounts_; }
    // "https://127.0.0.1:port"
    QString accountServer() const;
    // The sign-in requests the stand-in received so far.
    int signinRequests() const;

    KitPeers(const KitPeers&) = delete;
    KitPeers& operator=(const KitPeers&) = delete;
    ~KitPeers();

private:
    KitPeers();

    QTemporaryDir folder_;
    std::unique_ptr<pellora::test::StandInService> service_;
    std::unique_ptr<pellora::test::AccountStandIn> accounts_;
};

}  // namespace pellora::detect::test
