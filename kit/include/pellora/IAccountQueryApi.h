#pragma once

#include <map>
#include <memory>
#include <string>

#include "pellora/AccountBindStatus.h"
#include "pellora/INimbCallback.h"
#include "pellora/LoginUserInfo.h"
#include "pellora/S3AuthInfo.h"
#include "pellora/Session.h"
#include "pellora/TwiceVerifyStatus.h"
#include "pellora/UserInfo.h"
#include "pellora/UserProfile.h"
#include "pellora/VipInfo.h"

namespace pellora {

// What the account service knows about a user and a session. Every method returns at once; the
// answer reaches the callback on a kit worker thread, and nothing reaches a callback the caller
// has released by then. Empty texts leave their member or query value out.
class IAccountQueryApi {
public:
    virtual ~IAccountQueryApi() {}

    // The token for uploading the user's avatar.
    virtual void getAvatarUpToken(const std::string& userId,
                                  std::weak_ptr<INimbCallback<std::string>> callback) = 0;
    // The same authorisation as credentials of an S3-style store.
    virtual void getAvatarS3AuthInfo(const std::string& userId,
                                     std::weak_ptr<INimbCallback<S3AuthInfo>> callback) = 0;
    // An address that opens cb signed in with the session; an answer without one fails.
    virtual void getSessionRedirectUrl(const std::string& sessionId, const std::string& cb,
                                       std::weak_ptr<INimbCallback<std::string>> callback) = 0;
    virtual void getMyProfile(const std::string& sessionId,
                              std::weak_ptr<INimbCallback<UserProfile>> callback) = 0;
    virtual void getUserInfo(const std::string& userId, bool withComesFrom,
                             std::weak_ptr<INimbCallback<UserInfo>> callback) = 0;
    virtual void getCompanyName(long long companyId, std::weak_ptr<INimbCallback<std::string>> callback) = 0;
    // Entries "phone" and "email" for what the user has bound.
    virtual void getBindPhoneEmail(
        const std::string& userId,
        std::weak_ptr<INimbCallback<std::map<std::string, std::string>>> callback) = 0;
    virtual void getVipInfo(const std::string& userId, std::weak_ptr<INimbCallback<VipInfo>> callback) = 0;
    virtual void getMyVips(const std::string& sessionId,
                           std::weak_ptr<INimbCallback<AccountVips>> callback) = 0;
    virtual void getSpaceInfo(const std::string& userId,
                              std::weak_ptr<INimbCallback<SpaceInfo>> callback) = 0;
    virtual void getBindStatus(const std::string& sessionId,
                               std::weak_ptr<INimbCallback<AccountBindStatus>> callback) = 0;
    virtual void getBindEmail(const std::string& userId,
                              std::weak_ptr<INimbCallback<std::string>> callback) = 0;
    virtual void getBindPhone(const std::string& userId,
                              std::weak_ptr<INimbCallback<std::string>> callback) = 0;
    // Which user a phone or e-mail (type "phone" or "email") is bound to.
    virtual void checkBind(const std::string& type, const std::string& value,
                           std::weak_ptr<INimbCallback<GetByPhoneEmail>> callback) = 0;
    virtual void getSessionDetail(const std::string& sessionId,
                                  std::weak_ptr<INimbCallback<UserProfile>> callback) = 0;
    virtual void getSession(const std::string& sessionId, std::weak_ptr<INimbCallback<Session>> callback) = 0;
    // A new session of the same user.
    virtual void forkSession(const std::string& sessionId,
                             std::weak_ptr<INimbCallback<Session>> callback) = 0;
    virtual void getIdentifyStatus(const std::string& userId,
                                   std::weak_ptr<INimbCallback<IdentifyStatus>> callback) = 0;
    // What another provider told about a user who has no account yet.
    virtual void getUnRegisterInfo(const std::string& ticket,
                                   std::weak_ptr<INimbCallback<UnRegisterInfo>> callback) = 0;
    // The users a sign-in ticket may choose from.
    virtual void getAuthedUsers(const std::string& ticket,
                                std::weak_ptr<INimbCallback<AuthedUsers>> callback) = 0;
    // The session's user, proved by the session cookie.
    virtual void checkAuth(const std::string& sessionId, bool withComesFrom,
                           std::weak_ptr<INimbCallback<UserInfo>> callback) = 0;
};

}  // namespace pellora
