#pragma once

#include <QJsonObject>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "support/StandInService.h"

namespace pellora::test {

class AccountStandIn;
struct StandInAccount;
struct StandInSession;

// A user whom another provider signed in and who has no account yet.
struct StandInUnregistered {
    std::string nickname;
    std::string avatar;
    std::string authType;
};

// The account service's user, provider, update and OAuth routes, part of an AccountStandIn and
// sharing its accounts, sessions and tickets. Routes that name a user or a session in the path are
// added per account and per issued session (routes are exact paths). Besides the signature, each
// route checks the session proof its request carries: enciphered in the path, the JOV-Sid header,
// the jov_sid cookie or the jov_sid body member. Profile changes are kept and read back.
class AccountUserStandIn {
public:
    // The code every bind SMS "sends".
    static constexpr const char* kBindSmsCode = "135790";

    AccountUserStandIn(AccountStandIn& accounts, StandInService& service);
    AccountUserStandIn(const AccountUserStandIn&) = delete;
    AccountUserStandIn& operator=(const AccountUserStandIn&) = delete;

    void addCompany(long long companyId, const std::string& name);
    // A one-time token that exchangeSession turns into a new session of the user.
    std::string issueExchangeToken(const std::string& userId);
    // An application that may ask for OAuth tokens, and a code that grants it one for the user.
    void addOAuthApp(const std::string& appId, const std::string& appKey);
    std::string issueOAuthCode(const std::string& appId, const std::string& userId);
    // A sign-in ticket of a user still to be registered.
    std::string addUnregistered(const StandInUnregistered& who);
    // The avatar upload token last handed out for the user; "" before any.
    std::string avatarUpToken(const std::string& userId) const;

private:
    friend class AccountStandIn;
    using Handler = StandInAnswer (AccountUserStandIn::*)(const RecordedRequest&);
    using UserHandler = StandInAnswer (AccountUserStandIn::*)(const std::string&, const RecordedRequest&);

    void addUserRoutes(const std::string& userId);
    void addSessionRoutes(const std::string& sessionId, const std::string& enciphered);

    // Routes of one user, named by the path.
    StandInAnswer avatarUpTokenRoute(const std::string& userId, const RecordedRequest& request);
    StandInAnswer updateAvatar(const std::string& userId, const RecordedRequest& request);
    StandInAnswer userInfo(const std::string& userId, const RecordedRequest& request);
    StandInAnswer vipInfo(const std::string& userId, const RecordedRequest& request);
    StandInAnswer spaceInfo(const std::string& userId, const RecordedRequest& request);
    StandInAnswer boundEmail(const std::string& userId, const RecordedRequest& request);
    StandInAnswer boundPhone(const std::string& userId, const RecordedRequest& request);
    StandInAnswer identity(const std::string& userId, const RecordedRequest& request);
    // Routes of one session, named by the enciphered id in the path.
    StandInAnswer sessionRedirect(const std::string& sessionId, const RecordedRequest& request);
    StandInAnswer sessionDetail(const std::string& sessionId, const RecordedRequest& request);
    StandInAnswer sessionItself(const std::string& sessionId, const RecordedRequest& request);
    StandInAnswer sessionFork(const std::string& sessionId, const RecordedRequest& request);

    StandInAnswer bindPhoneEmail(const RecordedRequest& request);
    StandInAnswer bindCheck(const RecordedRequest& request);
    StandInAnswer myProfile(const RecordedRequest& request);
    StandInAnswer myVips(const RecordedRequest& request);
    StandInAnswer bindStatus(const RecordedRequest& request);
    StandInAnswer authCheck(const RecordedRequest& request);
    StandInAnswer unregisterInfo(const RecordedRequest& request);
    StandInAnswer oauthUrl(const RecordedRequest& request);
    StandInAnswer oauthMobile(const RecordedRequest& request);
    StandInAnswer oauthBind(const RecordedRequest& request);
    StandInAnswer oauthNickname(const RecordedRequest& request);
    StandInAnswer updateMine(const RecordedRequest& request);
    StandInAnswer bindPhoneSms(const RecordedRequest& request);
    StandInAnswer bindPhone(const RecordedRequest& request);
    StandInAnswer bindEmail(const RecordedRequest& request);
    StandInAnswer oauthRegister(const RecordedRequest& request);
    StandInAnswer oauthToken(const RecordedRequest& request);
    StandInAnswer oauthRefresh(const RecordedRequest& request);
    StandInAnswer exchange(const std::string& token);

    void route(const std::string& method, const std::string& path, Handler handler);
    void route(const std::string& method, const std::string& path, UserHandler handler,
               const std::string& id);

    // The session named by the JOV-Sid header, the jov_sid cookie or the body member jov_sid.
    bool sessionFromHeader(const RecordedRequest& request, StandInSession& out) const;
    bool sessionFromCookie(const RecordedRequest& request, StandInSession& out) const;
    bool sessionFromBody(const QJsonObject& body, StandInSession& out) const;
    bool account(const std::string& userId, StandInAccount& out) const;
    // The user as the user record, and the profile record, with what was changed since.
    QJsonObject userRecord(const StandInAccount& account) const;
    QJsonObject profileRecord(const StandInAccount& account) const;
    // Checks the password a bind carries, when it carries one.
    bool passwordAllowed(const QJsonObject& body, const StandInAccount& account) const;
    // A new access and refresh token pair of the application for the user.
    StandInAnswer grantToken(const std::string& appId, const std::string& userId);

    AccountStandIn& accounts_;
    StandInService& service_;

    mutable std::mutex lock_;
    std::map<std::string, QJsonObject> profiles_;        // user id -> changed members
    std::map<std::string, std::string> exchangeTokens_;  // token -> user id
    std::map<std::string, std::string> oauthApps_;       // app id -> app key
    // code or refresh token -> app id, user id
    std::map<std::string, std::pair<std::string, std::string>> oauthCodes_;
    std::map<std::string, std::pair<std::string, std::string>> refreshTokens_;
    std::map<std::string, StandInUnregistered> unregistered_;
    std::map<std::string, std::string> bindSms_;                          // user id -> phone
    std::map<std::string, std::map<std::string, std::string>> bindings_;  // user id -> utype -> third id
    std::map<std::string, std::string> upTokens_;                         // user id -> avatar upload token
};

}  // namespace pellora::test
