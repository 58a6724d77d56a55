#pragma once

// List tags of the document service's file, roaming and user answers.

#include <vector>

#include "pellora/DoviUserInfo.h"
#include "pellora/FailInfo.h"
#include "pellora/FileInfo.h"
#include "pellora/PreVersionInfo.h"
#include "pellora/ResourceInfo.h"
#include "pellora/RoamingInfo.h"

namespace pellora {
class JsonQtValue;
}

// Elements in the first of "fileinfos", "fileinfo", "files" that is present and not null.
class FileInfos {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::FileInfo>& out);
};

// Elements in "roaminginfos" (required).
class RoamingInfos {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::RoamingInfo>& out);
};

// Elements in "users" (required).
class DoviUsers {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::DoviUserInfo>& out);
};

// Elements in "resources" (lenient).
class UserResourceInfos {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::ResourceInfo>& out);
};

// Elements in "preversions" (required).
class PreVersionInfos {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::PreVersionInfo>& out);
};

// Elements in "faillist" (lenient).
class FailInfos {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::FailInfo>& out);
};
