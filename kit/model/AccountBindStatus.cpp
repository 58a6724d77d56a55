/*
 * Turns three kinds of parsed account answer into plain records. Each reader starts from a
 * default-constructed record, fills it field by field with the reading helpers and returns it by
 * value, so calls share no state. The bind status flattens six nested objects into one record,
 * while the other two readers take their members straight from the top level. The phone and e-mail
 * lookup insists on its members; the other two readers use the lenient helpers.
 */
#include "pellora/AccountBindStatus.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

// The flag starts as false, so a record that was never filled does not claim a checked e-mail.
AccountBindStatus::AccountBindStatus() : email_checked(false) {}
AccountBindStatus::AccountBindStatus(const AccountBindStatus& other) = default;
AccountBindStatus& AccountBindStatus::operator=(const AccountBindStatus& other) = default;
AccountBindStatus::~AccountBindStatus() = default;

AccountBindStatus AccountBindStatus::fromJsonObject(const JsonQtValue& json) {
    // Each binding is looked up as a view; an absent one reads as empty.
    const JsonQtValue email = json["email"];
    const JsonQtValue phone = json["phone"];
    const JsonQtValue qq = json["qq"];
    const JsonQtValue sina = json["sina"];
    const JsonQtValue wechat = json["wechat"];
    const JsonQtValue xiaomi = json["xiaomi"];

    AccountBindStatus status;
    // The e-mail and phone objects carry their text under "value". The four other bindings carry a
    // "nickname" instead, so what is kept for them is a display name, not an account id.
    status.email = text(email, "value");
    status.phone = text(phone, "value");
    status.qq_nickname = text(qq, "nickname");
    status.sina_nickname = text(sina, "nickname");
    status.wechat_nickname = text(wechat, "nickname");
    status.xiaomi_nickname = text(xiaomi, "nickname");
    // The comparison is exact and case-sensitive: "checked" gives true, while "Checked", another
    // status or an absent e-mail object gives false.
    status.email_checked = text(email, "status") == "checked";
    return status;
}

GetByPhoneEmail::GetByPhoneEmail() = default;
GetByPhoneEmail::GetByPhoneEmail(const GetByPhoneEmail& other) = default;
GetByPhoneEmail& GetByPhoneEmail::operator=(const GetByPhoneEmail& other) = default;
GetByPhoneEmail::~GetByPhoneEmail() = default;

GetByPhoneEmail GetByPhoneEmail::fromJsonObject(const JsonQtValue& json) {
    GetByPhoneEmail found;
    // Both members are required, so an answer without a user id fails here instead of returning a
    // record with an empty one.
    found.userid = requiredText(json, "userid");
    found.result = requiredText(json, "result");
    return found;
}

IdentifyStatus::IdentifyStatus() : need_verify(false), verified(0) {}
IdentifyStatus::IdentifyStatus(const IdentifyStatus& other) = default;
IdentifyStatus& IdentifyStatus::operator=(const IdentifyStatus& other) = default;
IdentifyStatus::~IdentifyStatus() = default;

IdentifyStatus IdentifyStatus::fromJsonObject(const JsonQtValue& json) {
    IdentifyStatus status;
    status.idnumber = text(json, "idnumber");
    status.name = text(json, "name");
    // The value read replaces the constructor's start value even when the member is absent; the
    // helper's own fallback then applies.
    status.need_verify = boolOr(json, "need_verify");
    status.result = text(json, "result");
    status.verified = intOr(json, "verified");
    return status;
}

SpaceInfo::SpaceInfo() : used(0), available(0), total(0) {}

SpaceInfo SpaceInfo::fromJsonObject(const JsonQtValue& json) {
    SpaceInfo space;
    space.used = requiredInt64(json, "used");
    space.available = requiredInt64(json, "available");
    space.total = requiredInt64(json, "total");
    return space;
}

}  // namespace pellora
