#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// The tokens of an OAuth login; the fields may come wrapped in "token".
class PELLORA_EXPORT OAuthToken {
public:
    OAuthToken();
    OAuthToken(const OAuthToken& other);
    OAuthToken& operator=(const OAuthToken& other);
    ~OAuthToken();

    static OAuthToken fromJsonObject(const JsonQtValue& json);

    std::string access_token;
    std::string refresh_token;
    long long expires_in;
};

}  // namespace pellora
