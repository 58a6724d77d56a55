#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// What the account is bound to: e-mail and phone, and the nicknames of other providers'
// accounts. Unbound ones are empty.
class PELLORA_EXPORT AccountBindStatus {
public:
    AccountBindStatus();
    AccountBindStatus(const AccountBindStatus& other);
    AccountBindStatus& operator=(const AccountBindStatus& other);
    ~AccountBindStatus();

    static AccountBindStatus fromJsonObject(const JsonQtValue& json);

    std::string email;
    std::string phone;
    std::string qq_nickname;
    std::string sina_nickname;
    std::string wechat_nickname;
    std::string xiaomi_nickname;
    // The e-mail address has been confirmed.
    bool email_checked;
};

// The user a phone number or e-mail address is bound to.
class PELLORA_EXPORT GetByPhoneEmail {
public:
    GetByPhoneEmail();
    GetByPhoneEmail(const GetByPhoneEmail& other);
    GetByPhoneEmail& operator=(const GetByPhoneEmail& other);
    ~GetByPhoneEmail();

    // Both fields are required texts.
    static GetByPhoneEmail fromJsonObject(const JsonQtValue& json);

    std::string userid;
    std::string result;
};

// The user's identity verification.
class PELLORA_EXPORT IdentifyStatus {
public:
    IdentifyStatus();
    IdentifyStatus(const IdentifyStatus& other);
    IdentifyStatus& operator=(const IdentifyStatus& other);
    ~IdentifyStatus();

    static IdentifyStatus fromJsonObject(const JsonQtValue& json);

    std::string idnumber;
    std::string name;
    bool need_verify;
    std::string result;
    int verified;
};

// The user's storage space in bytes.
class PELLORA_EXPORT SpaceInfo {
public:
    SpaceInfo();

    // All three numbers are required.
    static SpaceInfo fromJsonObject(const JsonQtValue& json);

    long long used;
    long long available;
    long long total;
};

}  // namespace pellora
