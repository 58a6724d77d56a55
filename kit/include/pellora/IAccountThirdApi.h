#pragma once

#include <memory>
#include <string>

#include "pellora/INimbCallback.h"
#include "pellora/INimbCallbackVoid.h"
#include "pellora/Session.h"

namespace pellora {

// Sessions through other providers: exchanging a session, the address of a provider's sign-in
// page, and signing in, binding or naming a user by another provider's access token. Every method
// returns at once; the answer reaches the callback on a kit worker thread. Empty texts and null
// pointers leave their member or query value out.
class IAccountThirdApi {
public:
    virtual ~IAccountThirdApi() {}

    // The session that a one-time exchange token stands for.
    virtual void exchangeSession(const std::string& exchangeToken,
                                 std::weak_ptr<INimbCallback<Session>> callback) = 0;
    // The address of the sign-in page of the provider userType; an answer without one fails. A
    // non-null empty text is still sent, as "name=".
    virtual void getOAuthUrl(const std::string& userType, const char* action, const char* cb,
                             const char* ticket, const char* from,
                             std::weak_ptr<INimbCallback<std::string>> callback) = 0;
    // reserved keeps its place in the call; the request does not use it.
    virtual void oauthMobileLogin(const std::string& reserved, const std::string& userType,
                                  const std::string& thirdId, const std::string& accessToken,
                                  const std::string& macKey, bool skipRegister,
                                  std::weak_ptr<INimbCallback<Session>> callback) = 0;
    // The service's "result" text.
    virtual void oauthBind(const std::string& sessionId, const std::string& userType,
                           const std::string& thirdId, const std::string& accessToken,
                           const std::string& macKey, std::weak_ptr<INimbCallback<std::string>> callback) = 0;
    virtual void oauthNickname(const std::string& sessionId, const std::string& userType,
                               const std::string& accessToken, const char* thirdId, const char* macKey,
                               const char* appId, std::weak_ptr<INimbCallbackVoid> callback) = 0;
};

}  // namespace pellora
