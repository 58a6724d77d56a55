#pragma once

#include <QJsonObject>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/StandInService.h"

namespace pellora::test {

class AccountUserStandIn;

// An account the stand-in knows. User ids go into paths as they are: keep them URL-safe.
struct StandInAccount {
    std::string account;
    std::string password;
    std::string userId;
    std::string nickname;
    std::string phone;
};

// A session the stand-in issued and has not deleted.
struct StandInSession {
    std::string sessionId;
    std::string userId;
    std::string accessId;
    std::string secretKey;
};

// The account service on a StandInService: the sign-in side here, the user, provider, update and
// OAuth routes in AccountUserStandIn, which shares this object's accounts and sessions. Every route
// checks the signature made with the application key pair, the sign-in deciphers the password with
// the stand-in's own cipher, session proofs are checked in each form the service takes them
// (enciphered in the path, the JOV-Sid header, the jov_sid cookie or body member), and answers carry
// the records the client reads. Failures answer a non-2xx status with {"result": word, "msg": text}.
class AccountStandIn {
public:
    // The code every SMS "sends".
    static constexpr const char* kSmsCode = "246810";

    AccountStandIn(StandInService& service, const std::string& appAccessId, const std::string& appSecret);
    ~AccountStandIn();
    AccountStandIn(const AccountStandIn&) = delete;
    AccountStandIn& operator=(const AccountStandIn&) = delete;

    void addAccount(const StandInAccount& account);
    // The origin header value the SMS routes accept; the service's own URL unless set.
    void setOrigin(const std::string& origin);
    // Off: issued sessions get no route of their own for deleting them (long benchmark runs).
    void setSessionRoutes(bool on);

    bool findSession(const std::string& sessionId, StandInSession& out) const;
    // The live session whose key pair has this access id.
    bool findSessionByAccessId(const std::string& accessId, StandInSession& out) const;
    std::size_t sessionCount() const;
    // Passwords that deciphered and matched, and those that did not.
    int acceptedSignins() const;
    int refusedSignins() const;

    // The routes of the user, provider, update and OAuth clients, and what a test sets up for them.
    AccountUserStandIn& users();

private:
    friend class AccountUserStandIn;

    static QJsonObject sessionRecord(const StandInSession& session);

    StandInAnswer signin(const RecordedRequest& request);
    StandInAnswer deleteSession(const RecordedRequest& request);
    StandInAnswer authedUsers(const RecordedRequest& request);
    StandInAnswer binding(const RecordedRequest& request);
    StandInAnswer selectUser(const RecordedRequest& request);
    StandInAnswer appLogin(const RecordedRequest& request);
    StandInAnswer verifyAccount(const RecordedRequest& request);
    StandInAnswer verifyOAuth(const RecordedRequest& request);
    StandInAnswer twiceVerifyStatus(const RecordedRequest& request);
    StandInAnswer wechatRemminde(const RecordedRequest& request);
    StandInAnswer sendSms(const RecordedRequest& request);
    StandInAnswer verifySms(const RecordedRequest& request);

    // The session named by the JOV-Sid header; false when there is none or it is not live.
    bool sessionFromHeader(const RecordedRequest& request, StandInSession& out) const;
    // A new session of the user, answered as a Session record (with route for deleting it).
    std::string issueSession(const std::string& userId);
    std::string issueTicket(const std::string& userId);
    bool ticketUser(const std::string& ticket, std::string& userId) const;
    const StandInAccount* accountByName(const std::string& name) const;
    const StandInAccount* accountById(const std::string& userId) const;
    // Under the lock: a copy of the first account that matches; one account changed in place.
    bool findAccount(const std::function<bool(const StandInAccount&)>& match, StandInAccount& out) const;
    bool changeAccount(const std::string& userId, const std::function<void(StandInAccount&)>& change);

    StandInService& service_;
    std::string appSecret_;

    mutable std::mutex lock_;
    std::string origin_;
    bool sessionRoutes_ = true;
    std::vector<StandInAccount> accounts_;
    std::map<std::string, StandInSession> sessions_;
    std::map<std::string, std::string> tickets_;  // ticket -> user id
    std::map<std::string, std::string> smsSent_;  // phone -> action
    int accepted_ = 0;
    int refused_ = 0;
    std::unique_ptr<AccountUserStandIn> users_;
};

}  // namespace pellora::test
