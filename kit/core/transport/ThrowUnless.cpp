/*
 * Turns a failed condition into a NimbException, leaving its code at 0.
 */
#include "core/transport/ThrowUnless.h"

#include "core/transport/NimbException.h"

namespace pellora {

void throwUnless(bool ok, const std::string& message) {
    if (!ok) {
        throw NimbException(message);
    }
}

}  // namespace pellora
