#pragma once

#include <memory>
#include <string>

#include "api/AccountBaseApi.h"
#include "pellora/IAccountOAuthApi.h"

namespace pellora {

// The account service's OAuth client for applications. It keeps no state; any thread may call it.
class AccountOAuthApi : public AccountBaseApi, public IAccountOAuthApi {
public:
    AccountOAuthApi();
    ~AccountOAuthApi() override;

    void oauthRegister(const std::string& ticket, std::weak_ptr<INimbCallback<Session>> callback) override;
    void getOAuthToken(const std::string& appId, const std::string& appKey, const std::string& code,
                       std::weak_ptr<INimbCallback<OAuthToken>> callback) override;
    void refreshOAuthToken(const std::string& appId, const std::string& appKey,
                           const std::string& refreshToken,
                           std::weak_ptr<INimbCallback<OAuthToken>> callback) override;
};

}  // namespace pellora
