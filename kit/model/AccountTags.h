#pragma once

// List tags of the account service's answers.

#include <map>
#include <string>

namespace pellora {
class JsonQtValue;
}

// The bound phone and e-mail: entries "phone" and "email" with the "value" of the answer's
// objects of those names. A member that is present (even as null) must carry a text "value".
class PhoneEmail {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::map<std::string, std::string>& out);
};
