#include "core/sign/SignCommon.h"

#include "core/config/NimbConfig.h"

namespace pellora {

const SignKeyPair emptySignKeyPair;
const RequestBody emptyRequestBody;

bool containsConfiguredAccessId(const std::string& text) {
    const std::string accessId = NimbConfig::instance().getAccessId();
    // Every text "contains" the empty id; that must not count as the application's pair.
    return !accessId.empty() && text.find(accessId) != std::string::npos;
}

}  // namespace pellora
