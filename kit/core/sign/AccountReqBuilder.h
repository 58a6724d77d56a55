#pragma once

#include <string>

#include "core/sign/SignReqBuilder.h"

namespace pellora {

// A request to the account service: it also names the client's app version right after the
// builder's own headers (and again among the signing headers).
class AccountReqBuilder : public SignReqBuilder {
public:
    AccountReqBuilder(const std::string& server, const SignKeyPair& keyPair, int methodCode);
};

}  // namespace pellora
