/*
 * Each call reads server and access key anew from the shared configuration, so nothing is cached
 * here; the virtual getServer also decides where createBuilder's requests go, and call hands the
 * builder's ownership to the ApiMethod.
 */
#include "api/AccountBaseApi.h"

#include "core/config/NimbConfig.h"
#include "core/task/TaskType.h"

namespace pellora {

AccountBaseApi::AccountBaseApi() : ServiceApi(kTaskAccount) {}

AccountBaseApi::~AccountBaseApi() = default;

std::string AccountBaseApi::getServer() {
    return NimbConfig::instance().getAccountServer();
}

std::unique_ptr<AccountReqBuilder> AccountBaseApi::createBuilder(int methodCode) {
    return std::make_unique<AccountReqBuilder>(getServer(), NimbConfig::instance().getAccessKey(),
                                               methodCode);
}

ApiMethod AccountBaseApi::call(int methodCode) {
    return ApiMethod(*this, createBuilder(methodCode), methodCode);
}

}  // namespace pellora
