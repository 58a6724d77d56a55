#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// The verification id ("ssid") that an account, OAuth or SMS verification call hands out for the
// next step of a login.
class PELLORA_EXPORT AccountVerify {
public:
    AccountVerify();
    AccountVerify(const AccountVerify& other);
    AccountVerify& operator=(const AccountVerify& other);
    ~AccountVerify();

    static AccountVerify fromJsonObject(const JsonQtValue& json);

    std::string ssid;
};

class PELLORA_EXPORT SMSVerify {
public:
    SMSVerify();
    SMSVerify(const SMSVerify& other);
    SMSVerify& operator=(const SMSVerify& other);
    ~SMSVerify();

    static SMSVerify fromJsonObject(const JsonQtValue& json);

    std::string ssid;
};

// Filled by the host; never read from an answer.
class PELLORA_EXPORT OauthVerify {
public:
    OauthVerify();
    OauthVerify(const OauthVerify& other);
    OauthVerify& operator=(const OauthVerify& other);
    ~OauthVerify();

    std::string ssid;
};

}  // namespace pellora
