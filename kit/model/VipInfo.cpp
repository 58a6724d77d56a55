/*
 * Builds membership records from JSON, each through a static fromJsonObject that fills a fresh
 * local and returns it. The records nest: VipInfo hands its "vip" member to Vip, and the lists
 * inside Vip, VipInfo and AccountVips are filled in place by lenientList. Two sets of readers are
 * in use: Privilege and the numbers of VipInfo itself go through the required ones, the other
 * numbers through int64Or.
 */
#include "pellora/VipInfo.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

VipEnabled::VipEnabled() : memberid(0), expire_time(0) {}
VipEnabled::VipEnabled(const VipEnabled& other) = default;
VipEnabled& VipEnabled::operator=(const VipEnabled& other) = default;
VipEnabled::~VipEnabled() = default;

VipEnabled VipEnabled::fromJsonObject(const JsonQtValue& json) {
    VipEnabled enabled;
    enabled.memberid = int64Or(json, "memberid");
    enabled.expire_time = int64Or(json, "expire_time");
    enabled.name = text(json, "name");
    return enabled;
}

// has_ad starts as true, so a Vip built without JSON counts as one with ads. fromJsonObject
// replaces that start value with whatever flagFromInt returns.
Vip::Vip() : expire_time(0), memberid(0), has_ad(true) {}
Vip::Vip(const Vip& other) = default;
Vip& Vip::operator=(const Vip& other) = default;
Vip::~Vip() = default;

Vip Vip::fromJsonObject(const JsonQtValue& json) {
    Vip vip;
    vip.expire_time = int64Or(json, "expire_time");
    vip.memberid = int64Or(json, "memberid");
    vip.has_ad = flagFromInt(json, "has_ad");
    vip.name = text(json, "name");
    lenientList(json, "enabled", vip.enabled);
    return vip;
}

Privilege::Privilege() : expire_time(0), times(0) {}
Privilege::Privilege(const Privilege& other) = default;
Privilege& Privilege::operator=(const Privilege& other) = default;
Privilege::~Privilege() = default;

// The members are read with the required readers, while Vip and VipEnabled read their own
// expire_time with int64Or.
Privilege Privilege::fromJsonObject(const JsonQtValue& json) {
    Privilege privilege;
    privilege.spid = requiredText(json, "spid");
    privilege.times = requiredInt64(json, "times");
    privilege.expire_time = requiredInt64(json, "expire_time");
    return privilege;
}

VipInfo::VipInfo() : exp(0), level(0), wealth(0), total_buy(0), total_cost(0) {}
VipInfo::VipInfo(const VipInfo& other) = default;
VipInfo& VipInfo::operator=(const VipInfo& other) = default;
VipInfo::~VipInfo() = default;

VipInfo VipInfo::fromJsonObject(const JsonQtValue& json) {
    VipInfo info;
    info.exp = requiredInt64(json, "exp");
    info.level = requiredInt64(json, "level");
    info.wealth = requiredInt64(json, "wealth");
    info.total_buy = requiredInt64(json, "total_buy");
    info.total_cost = requiredInt64(json, "total_cost");
    // The nested record goes through the same function as a Vip parsed on its own, so a change
    // there changes this result too.
    info.vip = Vip::fromJsonObject(unwrap(json, "vip"));
    lenientList(json, "privilege", info.privilege);
    return info;
}

AccountVips::AccountVips() : server_time(0) {}
AccountVips::AccountVips(const AccountVips& other) = default;
AccountVips& AccountVips::operator=(const AccountVips& other) = default;
AccountVips::~AccountVips() = default;

AccountVips AccountVips::fromJsonObject(const JsonQtValue& json) {
    AccountVips vips;
    // One time for the whole answer, kept beside the list and not in its entries.
    vips.server_time = int64Or(json, "server_time");
    lenientList(json, "vips", vips.vips);
    return vips;
}

}  // namespace pellora
