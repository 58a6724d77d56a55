#pragma once

#include <memory>
#include <string>

#include "pellora/AccountVerify.h"
#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/LoginUserInfo.h"
#include "pellora/Session.h"
#include "pellora/TwiceVerifyStatus.h"

namespace pellora {

// The account service's sign-in and the steps around it. Every method returns at once; the answer
// reaches the callback on a kit worker thread, and nothing reaches a callback the caller has
// released by then. Empty texts and null pointers leave their member or query value out.
class IAccountLoginApi {
public:
    virtual ~IAccountLoginApi() {}

    // Whether the service answers "ok".
    virtual void serverOk(std::weak_ptr<INimbCallback<bool>> callback) = 0;
    // Signs in with account name and password; the password travels enciphered.
    virtual void signin(const std::string& account, const std::string& password,
                        std::weak_ptr<INimbCallback<Session>> callback) = 0;
    virtual void deleteSession(const std::string& sessionId, std::weak_ptr<INimbCallbackVoid> callback) = 0;
    // The accounts a sign-in ticket may choose from.
    virtual void getAuthedUsers(const std::string& ticket,
                                std::weak_ptr<INimbCallback<LoginUsersInfo>> callback) = 0;
    virtual void bindAccount(const std::string& sessionId, const std::string& ticket,
                             const std::string& authType, const char* email,
                             std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void selectUser(const std::string& ticket, const std::string& userId, const char* checkType,
                            std::weak_ptr<INimbCallback<AuthedUserInfo>> callback) = 0;
    virtual void appLogin(const std::string& ticket, std::weak_ptr<INimbCallback<SessionExt>> callback) = 0;
    virtual void verifyAccount(const char* ticket, const std::string& account, const std::string& password,
                               const char* keepOnline, const char* from,
                               std::weak_ptr<INimbCallback<AccountVerify>> callback) = 0;
    virtual void verifyOAuth(const std::string& ticket, const std::string& userType,
                             const std::string& accessToken, const std::string& thirdId,
                             const std::string& macKey, const std::string& appId, const std::string& from,
                             std::weak_ptr<INimbCallback<AccountVerify>> callback) = 0;
    virtual void getTwiceVerifyStatus(const std::string& sessionId,
                                      std::weak_ptr<INimbCallback<TwiceVerifyStatus>> callback) = 0;
    virtual void getWechatRemminde(const std::string& sessionId,
                                   std::weak_ptr<INimbCallback<WechatRemminde>> callback) = 0;
    virtual void sendSms(const std::string& phone, const std::string& action,
                         std::weak_ptr<INimbCallbackVoid> callback) = 0;
    virtual void verifySms(const std::string& ticket, const std::string& phone, const std::string& smsCode,
                           bool keepOnline, const std::string& from,
                           std::weak_ptr<INimbCallback<AccountVerify>> callback) = 0;
};

}  // namespace pellora
