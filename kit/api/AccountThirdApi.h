/*
 * Declares the client calls that work with a session exchange token or with an account held at
 * another provider. Two of the calls give back a Session, while binding and nicknames start from a
 * session id the caller already has. Callbacks are taken as weak pointers, which do not keep their
 * target alive, so the caller must hold the callback object until the outcome has arrived.
 */
#pragma once

#include <memory>
#include <string>

#include "api/AccountBaseApi.h"
#include "pellora/IAccountThirdApi.h"

namespace pellora {

// The account service's client for sessions through other providers. It keeps no state; any
// thread may call it.
class AccountThirdApi : public AccountBaseApi, public IAccountThirdApi {
public:
    AccountThirdApi();
    ~AccountThirdApi() override;

    void exchangeSession(const std::string& exchangeToken,
                         std::weak_ptr<INimbCallback<Session>> callback) override;
    void getOAuthUrl(const std::string& userType, const char* action, const char* cb, const char* ticket,
                     const char* from, std::weak_ptr<INimbCallback<std::string>> callback) override;
    void oauthMobileLogin(const std::string& reserved, const std::string& userType,
                          const std::string& thirdId, const std::string& accessToken,
                          const std::string& macKey, bool skipRegister,
                          std::weak_ptr<INimbCallback<Session>> callback) override;
    // Takes a session id where oauthMobileLogin takes none, and reports a text rather than a
    // Session.
    void oauthBind(const std::string& sessionId, const std::string& userType, const std::string& thirdId,
                   const std::string& accessToken, const std::string& macKey,
                   std::weak_ptr<INimbCallback<std::string>> callback) override;
    void oauthNickname(const std::string& sessionId, const std::string& userType,
                       const std::string& accessToken, const char* thirdId, const char* macKey,
                       const char* appId, std::weak_ptr<INimbCallbackVoid> callback) override;
};

}  // namespace pellora
