/*
 * Parses three small account answers: the second-step verification states, a reminder switch and
 * the details shown for an account. Every member is read as lenient text, so a missing one never
 * fails the parse and shows up as "" instead.
 */
#include "pellora/TwiceVerifyStatus.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

TwiceVerifyStatus::TwiceVerifyStatus() = default;
TwiceVerifyStatus::TwiceVerifyStatus(const TwiceVerifyStatus& other) = default;
TwiceVerifyStatus& TwiceVerifyStatus::operator=(const TwiceVerifyStatus& other) = default;
TwiceVerifyStatus::~TwiceVerifyStatus() = default;

TwiceVerifyStatus TwiceVerifyStatus::fromJsonObject(const JsonQtValue& json) {
    TwiceVerifyStatus status;
    status.userid = text(json, "userid");
    // The states stay text: 1 and "1" both arrive as "1". Code that tests them must compare
    // strings and also expect "" for a state that was absent or null.
    status.twice_verify_status = text(json, "twice_verify_status");
    status.qq_verify_status = text(json, "qq_verify_status");
    status.wechat_verify_status = text(json, "wechat_verify_status");
    return status;
}

WechatRemminde::WechatRemminde() = default;
WechatRemminde::WechatRemminde(const WechatRemminde& other) = default;
WechatRemminde& WechatRemminde::operator=(const WechatRemminde& other) = default;
WechatRemminde::~WechatRemminde() = default;

WechatRemminde WechatRemminde::fromJsonObject(const JsonQtValue& json) {
    WechatRemminde remind;
    // Not converted to a bool, so "" (nothing sent) stays distinct from a sent value.
    remind.open = text(json, "open");
    return remind;
}

UnRegisterInfo::UnRegisterInfo() = default;
UnRegisterInfo::UnRegisterInfo(const UnRegisterInfo& other) = default;
UnRegisterInfo& UnRegisterInfo::operator=(const UnRegisterInfo& other) = default;
UnRegisterInfo::~UnRegisterInfo() = default;

UnRegisterInfo UnRegisterInfo::fromJsonObject(const JsonQtValue& json) {
    UnRegisterInfo info;
    info.nickname = text(json, "nickname");
    info.avatar = text(json, "avatar");
    info.auth_type = text(json, "auth_type");
    return info;
}

}  // namespace pellora
