#include "core/sign/AccountReqBuilder.h"

#include <memory>

#include "core/config/NimbConfig.h"
#include "core/util/TextUtil.h"
#include "pellora/INimbContext.h"

namespace pellora {

AccountReqBuilder::AccountReqBuilder(const std::string& server, const SignKeyPair& keyPair, int methodCode)
    : SignReqBuilder(server, keyPair, methodCode) {
    std::shared_ptr<INimbContext> context = NimbConfig::instance().getContext();
    // Empty when the context has none, and then libcurl leaves the header out.
    addHeader("X-App-Version", headerSafeText(context ? context->getAppVersion() : nullptr));
}

}  // namespace pellora
