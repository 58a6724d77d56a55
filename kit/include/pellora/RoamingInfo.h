#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// A roaming record: a recently used document as seen across the user's devices.
class PELLORA_EXPORT RoamingInfo {
public:
    RoamingInfo();
    RoamingInfo(const RoamingInfo& other);
    RoamingInfo& operator=(const RoamingInfo& other);
    virtual ~RoamingInfo();

    // "result" comes from the answer itself, the other fields from its "roaminginfo" member when
    // that is present and not null.
    static RoamingInfo fromJsonObject(const JsonQtValue& json);

    std::string result;
    std::string roamingid;
    std::string fileid;
    std::string app_type;
    std::string operation;
    std::string name;
    std::string original_device_id;
    std::string original_device_name;
    std::string original_device_type;
    std::string current_device_id;
    std::string current_device_name;
    std::string current_device_type;
    long long ctime;
    long long collection_time;
    long long file_ctime;
    std::string status;
    std::string path;
    long long size;
    std::string userid;
    bool is_tmp;
    std::string file_src;
    std::string moved_to_group;
    std::string external;
    bool deleted;
    long long mtime;
};

// A period of roaming records and the time to ask from next.
class PELLORA_EXPORT RoamingListInfo {
public:
    RoamingListInfo();
    RoamingListInfo(const RoamingListInfo& other);
    RoamingListInfo& operator=(const RoamingListInfo& other);
    ~RoamingListInfo();

    static RoamingListInfo fromJsonObject(const JsonQtValue& json);

    long long sort_time;
    std::vector<RoamingInfo> roaminginfos;
};

}  // namespace pellora
