#pragma once

#include <string>

namespace pellora {

class JsonQtValue;

// The upload token of an avatar upload: text "token" of the answer's member "uptoken"; "" when either
// is absent or null. Fails for an answer that is not an object (or null) and for a token that is not
// text.
std::string readUpToken(const JsonQtValue& answer);

}  // namespace pellora
