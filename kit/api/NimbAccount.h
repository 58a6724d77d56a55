#pragma once

#include <memory>

#include "api/AccountLoginApi.h"
#include "pellora/INimbAccount.h"

namespace pellora {

// The account facade: creates its API objects with itself and frees them in reverse order. The
// query, provider, update and OAuth clients are not part of the kit yet; their getters return null.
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
    // Members are destroyed in reverse order of declaration, i.e. of creation.
    std::unique_ptr<AccountLoginApi> loginApi_;
};

}  // namespace pellora
