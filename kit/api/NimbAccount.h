#pragma once

#include <memory>

#include "api/AccountLoginApi.h"
#include "api/AccountOAuthApi.h"
#include "api/AccountQueryApi.h"
#include "api/AccountThirdApi.h"
#include "api/AccountUpdateApi.h"
#include "pellora/INimbAccount.h"

namespace pellora {

// The account facade: creates its five API objects with itself and frees them in reverse order.
class NimbAccount : public INimbAccount {
public:
    NimbAccount();
    ~NimbAccount() override;
    NimbAccount(const NimbAccount&) = delete;
    NimbAccount& operator=(const NimbAccount&) = delete;

    IAccountLoginApi* getLoginApi() override;
    IAccountQueryApi* getQueryApi() override;
    IAccountThirdApi* getThirdApi() override;
    IAccountUpdateApi* getUpdateApi() override;
    IAccountOAuthApi* getOAuthApi() override;

private:
    // Members are created in order of declaration and destroyed in reverse.
    std::unique_ptr<AccountLoginApi> loginApi_;
    std::unique_ptr<AccountQueryApi> queryApi_;
    std::unique_ptr<AccountThirdApi> thirdApi_;
    std::unique_ptr<AccountUpdateApi> updateApi_;
    std::unique_ptr<AccountOAuthApi> oauthApi_;
};

}  // namespace pellora
