#pragma once

#include <string>

// What a header's name says about its value; names compare ignoring ASCII case.
namespace pellora {

// The kit's own descriptive headers and the standard ones that never carry a credential. Logs show
// only these in clear: a header not known to be harmless is treated as secret.
bool isHarmlessHeader(const std::string& name);

// Headers that carry credentials of a service: Authorization, cookies, the session header and any
// name that speaks of a token, secret, session, sid, signature, key, ticket or password.
bool isCredentialHeader(const std::string& name);

// The name of a "name:value" header line; "" for a line that is not one (a request or status line,
// a line without a colon).
std::string headerLineName(const std::string& line);

}  // namespace pellora
