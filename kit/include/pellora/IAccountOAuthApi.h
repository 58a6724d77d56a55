#pragma once

#include <memory>
#include <string>

#include "pellora/INimbCallback.h"
#include "pellora/OAuthToken.h"
#include "pellora/Session.h"

namespace pellora {

// OAuth for applications: registering the user behind a sign-in ticket, and an application's
// tokens. Every method returns at once; the answer reaches the callback on a kit worker thread.
// Empty texts leave their member or query value out.
class IAccountOAuthApi {
public:
    virtual ~IAccountOAuthApi() {}

    virtual void oauthRegister(const std::string& ticket, std::weak_ptr<INimbCallback<Session>> callback) = 0;
    // The token that an authorisation code grants the application.
    virtual void getOAuthToken(const std::string& appId, const std::string& appKey, const std::string& code,
                               std::weak_ptr<INimbCallback<OAuthToken>> callback) = 0;
    virtual void refreshOAuthToken(const std::string& appId, const std::string& appKey,
                                   const std::string& refreshToken,
                                   std::weak_ptr<INimbCallback<OAuthToken>> callback) = 0;
};

}  // namespace pellora
