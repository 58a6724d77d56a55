#pragma once

// List tags of the V3 file family: each names where in an answer the array of records lies.

#include <vector>

#include "core/json/JsonQtValue.h"
#include "pellora/FileInfoV3.h"
#include "pellora/RecoveryInfo.h"
#include "pellora/RoamingInfoV3.h"
#include "pellora/SearchFilesResult.h"

// Member "files"; an answer without it is not a file list at all.
class FileInfosV3 {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::FileInfoV3>& out);
};

// Member "roamings", or an answer that is itself the array.
class RoamingInfosV3 {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::RoamingInfoV3>& out);
};

// Member "fileinfo", or an answer that is itself the array.
class RecoveryInfos {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::RecoveryInfo>& out);
};

// Member "permission".
class Permissions {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::Permission>& out);
};

namespace pellora {

// Member "users".
class SearchUserInfos {
public:
    static void fromJsonObject(const JsonQtValue& answer, std::vector<SearchUserInfo>& out);
};

}  // namespace pellora
