/*
 * Starts a proxy record with type and port at zero and uses memberwise copying.
 */
#include "pellora/NimbProxy.h"

namespace pellora {

NimbProxy::NimbProxy() : type(0), port(0) {}
NimbProxy::NimbProxy(const NimbProxy& other) = default;
NimbProxy& NimbProxy::operator=(const NimbProxy& other) = default;
NimbProxy::~NimbProxy() = default;

}  // namespace pellora
