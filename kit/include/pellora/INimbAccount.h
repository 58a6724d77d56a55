#pragma once

#include "pellora/IAccountLoginApi.h"
#include "pellora/IAccountOAuthApi.h"
#include "pellora/IAccountQueryApi.h"
#include "pellora/IAccountThirdApi.h"
#include "pellora/IAccountUpdateApi.h"

namespace pellora {

// The account service's facade. The pointers it hands out belong to it: valid while it lives, the
// same on every call, never deleted by the caller.
class INimbAccount {
public:
    virtual ~INimbAccount() {}
    virtual IAccountLoginApi* getLoginApi() = 0;
    virtual IAccountQueryApi* getQueryApi() = 0;
    virtual IAccountThirdApi* getThirdApi() = 0;
    virtual IAccountUpdateApi* getUpdateApi() = 0;
    virtual IAccountOAuthApi* getOAuthApi() = 0;
};

}  // namespace pellora
