/*
 * Joins two bases into the sign-in client: AccountBaseApi supplies the server and the signed
 * calls, IAccountLoginApi the interface the methods override. The request methods return nothing;
 * what comes of a request reaches the caller through the callback alone. The one data member is
 * constant, so concurrent calls have nothing here to race on.
 */
#pragma once

#include <memory>
#include <string>

#include "api/AccountBaseApi.h"
#include "pellora/IAccountLoginApi.h"

namespace pellora {

// The account service's sign-in client. It keeps no state between calls; any thread may call it.
class AccountLoginApi : public AccountBaseApi, public IAccountLoginApi {
public:
    // The flags that mark a sign-in task for the sign-in usage events.
    static constexpr int kSigninCollectFlags = 9;

    AccountLoginApi();
    ~AccountLoginApi() override;

    void serverOk(std::weak_ptr<INimbCallback<bool>> callback) override;
    // Takes the password as the user typed it. It is enciphered inside, so a password enciphered
    // beforehand would be enciphered twice.
    void signin(const std::string& account, const std::string& password,
                std::weak_ptr<INimbCallback<Session>> callback) override;
    void deleteSession(const std::string& sessionId, std::weak_ptr<INimbCallbackVoid> callback) override;
    void getAuthedUsers(const std::string& ticket,
                        std::weak_ptr<INimbCallback<LoginUsersInfo>> callback) override;
    void bindAccount(const std::string& sessionId, const std::string& ticket, const std::string& authType,
                     const char* email, std::weak_ptr<INimbCallbackVoid> callback) override;
    void selectUser(const std::string& ticket, const std::string& userId, const char* checkType,
                    std::weak_ptr<INimbCallback<AuthedUserInfo>> callback) override;
    void appLogin(const std::string& ticket, std::weak_ptr<INimbCallback<SessionExt>> callback) override;
    void verifyAccount(const char* ticket, const std::string& account, const std::string& password,
                       const char* keepOnline, const char* from,
                       std::weak_ptr<INimbCallback<AccountVerify>> callback) override;
    // The access token comes before the third-party id here, while AccountThirdApi's
    // oauthMobileLogin and oauthBind take them the other way round. All are strings, so the
    // compiler does not notice a swap.
    void verifyOAuth(const std::string& ticket, const std::string& userType, const std::string& accessToken,
                     const std::string& thirdId, const std::string& macKey, const std::string& appId,
                     const std::string& from, std::weak_ptr<INimbCallback<AccountVerify>> callback) override;
    void getTwiceVerifyStatus(const std::string& sessionId,
                              std::weak_ptr<INimbCallback<TwiceVerifyStatus>> callback) override;
    void getWechatRemminde(const std::string& sessionId,
                           std::weak_ptr<INimbCallback<WechatRemminde>> callback) override;
    void sendSms(const std::string& phone, const std::string& action,
                 std::weak_ptr<INimbCallbackVoid> callback) override;
    void verifySms(const std::string& ticket, const std::string& phone, const std::string& smsCode,
                   bool keepOnline, const std::string& from,
                   std::weak_ptr<INimbCallback<AccountVerify>> callback) override;

private:
    // Turns the constant below into the address choice that the submit methods take. As useIpList_
    // is true, each caller gets addressesFor(true).
    Addresses addressList() const { return addressesFor(useIpList_); }

    // The sign-in's neighbours go over the account host's address list.
    const bool useIpList_ = true;
};

}  // namespace pellora
