/*
 * Swaps the host inside a stored URL in place, leaving the text around it untouched.
 */
#include "core/transport/ResetHost.h"

#include "core/util/UrlUtil.h"

namespace pellora {

ResetHost::~ResetHost() = default;

void ResetHost::replaceHost(const std::string& newHost) {
    size_t position = 0;
    size_t length = 0;
    if (findUrlHost(url_, position, length)) {
        url_.replace(position, length, newHost);
    }
}

}  // namespace pellora
