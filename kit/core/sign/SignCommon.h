#pragma once

#include <string>

#include "core/transport/RequestBody.h"
#include "pellora/SignKeyPair.h"

namespace pellora {

// Starts every Authorization value the key pairs make: prefix, version, ':', id, ':', hash.
constexpr char kSignaturePrefix[] = "JOV-";
constexpr char kSignatureVersion[] = "2";

// Signs requests that have no session: its signature is empty, so they carry no Authorization.
extern const SignKeyPair emptySignKeyPair;

// The body of requests without JSON members: JSON content type, no data.
extern const RequestBody emptyRequestBody;

// True when text holds the configured application access id; false while none is configured.
bool containsConfiguredAccessId(const std::string& text);

}  // namespace pellora
