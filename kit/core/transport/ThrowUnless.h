#pragma once

#include <string>

namespace pellora {

// Throws NimbException(message) unless ok.
void throwUnless(bool ok, const std::string& message);

}  // namespace pellora
