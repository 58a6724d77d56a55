/*
 * Reads a user profile and a small client configuration. The profile is lenient throughout, so
 * missing details do not reject the user. The configuration is stricter about its outer member but
 * tolerates unreadable content inside it.
 */
#include "pellora/DoviUserInfo.h"

#include "core/json/JsonQtDocument.h"
#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

namespace pellora {

DoviUserInfo::DoviUserInfo()
    : login_first(0),
      activity(0),
      regtime(0),
      last_charge_time(0),
      last_login_time(0),
      roamingswitch(false) {}
DoviUserInfo::DoviUserInfo(const DoviUserInfo& other) = default;
DoviUserInfo& DoviUserInfo::operator=(const DoviUserInfo& other) = default;
DoviUserInfo::~DoviUserInfo() = default;

DoviUserInfo DoviUserInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    DoviUserInfo info;
    // All fields come from user, so a profile nested under "user" is read from the inner object.
    const JsonQtValue user = unwrap(json, "user");
    info.thirdid = text(user, "thirdid");
    info.login_first = int64Or(user, "login_first");
    info.utype = text(user, "utype");
    info.activity = int64Or(user, "activity");
    info.userid = text(user, "userid");
    info.regtime = int64Or(user, "regtime");
    info.last_charge_time = int64Or(user, "last_charge_time");
    info.group_status = text(user, "group_status");
    info.pic = text(user, "pic");
    info.nickname = text(user, "nickname");
    info.last_login_time = int64Or(user, "last_login_time");
    // The switch is sent as a number and kept as a bool, unlike the other numeric members, which
    // keep their value.
    info.roamingswitch = flagFromInt64(user, "roamingswitch");
    optionalNested(user, "vip_info", info.vip_info);
    return info;
}

ClientConfig ClientConfig::fromJsonObject(const JsonQtValue& json) {
    ClientConfig config;
    JsonQtDocument document;
    // "cfg" is a text that itself holds JSON, so it needs a second parse: the text
    // {"allow_cache":1} gives allow_cache 1. A missing "cfg" fails, but a text that does not parse
    // leaves the default configuration.
    if (document.parse(reading::requiredText(json, "cfg"))) {
        config.allow_cache = reading::intOr(document.root(), "allow_cache");
    }
    return config;
}

}  // namespace pellora
