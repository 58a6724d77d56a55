/*
 * Builds the five account API objects up front and lends them out as interface pointers. A getter
 * returns the same address on each call; it stays valid only while the NimbAccount lives, and the
 * caller must not delete it.
 */
#include "api/NimbAccount.h"

namespace pellora {

NimbAccount::NimbAccount()
    : loginApi_(std::make_unique<AccountLoginApi>()),
      queryApi_(std::make_unique<AccountQueryApi>()),
      thirdApi_(std::make_unique<AccountThirdApi>()),
      updateApi_(std::make_unique<AccountUpdateApi>()),
      oauthApi_(std::make_unique<AccountOAuthApi>()) {}

NimbAccount::~NimbAccount() = default;

IAccountLoginApi* NimbAccount::getLoginApi() {
    return loginApi_.get();
}

IAccountQueryApi* NimbAccount::getQueryApi() {
    return queryApi_.get();
}

IAccountThirdApi* NimbAccount::getThirdApi() {
    return thirdApi_.get();
}

IAccountUpdateApi* NimbAccount::getUpdateApi() {
    return updateApi_.get();
}

IAccountOAuthApi* NimbAccount::getOAuthApi() {
    return oauthApi_.get();
}

}  // namespace pellora
