#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// Which second verifications the user has switched on, as the service's texts.
class PELLORA_EXPORT TwiceVerifyStatus {
public:
    TwiceVerifyStatus();
    TwiceVerifyStatus(const TwiceVerifyStatus& other);
    TwiceVerifyStatus& operator=(const TwiceVerifyStatus& other);
    ~TwiceVerifyStatus();

    static TwiceVerifyStatus fromJsonObject(const JsonQtValue& json);

    std::string userid;
    std::string twice_verify_status;
    std::string qq_verify_status;
    std::string wechat_verify_status;
};

// Whether the login reminder over WeChat is open.
class PELLORA_EXPORT WechatRemminde {
public:
    WechatRemminde();
    WechatRemminde(const WechatRemminde& other);
    WechatRemminde& operator=(const WechatRemminde& other);
    ~WechatRemminde();

    static WechatRemminde fromJsonObject(const JsonQtValue& json);

    std::string open;
};

// An OAuth user who has no account yet.
class PELLORA_EXPORT UnRegisterInfo {
public:
    UnRegisterInfo();
    UnRegisterInfo(const UnRegisterInfo& other);
    UnRegisterInfo& operator=(const UnRegisterInfo& other);
    ~UnRegisterInfo();

    static UnRegisterInfo fromJsonObject(const JsonQtValue& json);

    std::string nickname;
    std::string avatar;
    std::string auth_type;
};

}  // namespace pellora
