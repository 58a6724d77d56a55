#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// One enabled membership of a VIP.
class PELLORA_EXPORT VipEnabled {
public:
    VipEnabled();
    VipEnabled(const VipEnabled& other);
    VipEnabled& operator=(const VipEnabled& other);
    ~VipEnabled();

    static VipEnabled fromJsonObject(const JsonQtValue& json);

    long long memberid;
    long long expire_time;
    std::string name;
};

// One VIP membership.
class PELLORA_EXPORT Vip {
public:
    // has_ad starts true; a parsed Vip shows ads only when the service says 1.
    Vip();
    Vip(const Vip& other);
    Vip& operator=(const Vip& other);
    ~Vip();

    static Vip fromJsonObject(const JsonQtValue& json);

    long long expire_time;
    long long memberid;
    bool has_ad;
    std::string name;
    std::vector<VipEnabled> enabled;
};

// One privilege of a VIP status; every field is required.
class PELLORA_EXPORT Privilege {
public:
    Privilege();
    Privilege(const Privilege& other);
    Privilege& operator=(const Privilege& other);
    ~Privilege();

    static Privilege fromJsonObject(const JsonQtValue& json);

    std::string spid;
    long long expire_time;
    long long times;
};

// The user's VIP status. The five numbers are required; the membership comes from "vip" when the
// service sends it, else from the answer itself.
class PELLORA_EXPORT VipInfo {
public:
    VipInfo();
    VipInfo(const VipInfo& other);
    VipInfo& operator=(const VipInfo& other);
    ~VipInfo();

    static VipInfo fromJsonObject(const JsonQtValue& json);

    Vip vip;
    long long exp;
    long long level;
    long long wealth;
    long long total_buy;
    long long total_cost;
    std::vector<Privilege> privilege;
};

// All VIP memberships of the user.
class PELLORA_EXPORT AccountVips {
public:
    AccountVips();
    AccountVips(const AccountVips& other);
    AccountVips& operator=(const AccountVips& other);
    ~AccountVips();

    static AccountVips fromJsonObject(const JsonQtValue& json);

    long long server_time;
    std::vector<Vip> vips;
};

}  // namespace pellora
