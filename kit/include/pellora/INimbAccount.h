#pragma once

#include "pellora/IAccountLoginApi.h"

namespace pellora {

class IAccountQueryApi;
class IAccountThirdApi;
class IAccountUpdateApi;
class IAccountOAuthApi;

// The account service's facade. The pointers it hands out belong to it: valid while it lives, the
// same on every call, never deleted by the caller. A getter whose client this kit does not offer
// yet returns null.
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
