#pragma once

#include <memory>
#include <string>

#include "api/ApiMethod.h"
#include "api/ServiceApi.h"
#include "core/sign/AccountReqBuilder.h"

namespace pellora {

// Base of the account service's clients: requests to the account server, signed with the
// application key pair configured at the moment the builder is made.
class AccountBaseApi : public ServiceApi {
public:
    AccountBaseApi();
    ~AccountBaseApi() override;

    std::string getServer() override;
    // Method codes as SignReqBuilder::MethodCode.
    std::unique_ptr<AccountReqBuilder> createBuilder(int methodCode);

protected:
    // A call on a new account builder.
    ApiMethod call(int methodCode);
};

}  // namespace pellora
