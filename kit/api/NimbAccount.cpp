#include "api/NimbAccount.h"

namespace pellora {

NimbAccount::NimbAccount() : loginApi_(std::make_unique<AccountLoginApi>()) {}

NimbAccount::~NimbAccount() = default;

IAccountLoginApi* NimbAccount::getLoginApi() {
    return loginApi_.get();
}

IAccountQueryApi* NimbAccount::getQueryApi() {
    return nullptr;
}

IAccountThirdApi* NimbAccount::getThirdApi() {
    return nullptr;
}

IAccountUpdateApi* NimbAccount::getUpdateApi() {
    return nullptr;
}

IAccountOAuthApi* NimbAccount::getOAuthApi() {
    return nullptr;
}

}  // namespace pellora
