#pragma once

#include <string>

namespace pellora {

class JsonQtValue;

// The upload token of an avatar upload: member "token" of the answer's member "uptoken", both read
// leniently: "" when either is absent, null or not an object; a number or bool becomes its text.
std::string readUpToken(const JsonQtValue& answer);

}  // namespace pellora
