#pragma once

// List tags of the V3 document service's group answers.

#include <vector>

#include "pellora/GroupInfoV3.h"

namespace pellora {
class JsonQtValue;
}

// Both tags read a required list: an absent member or one that is not an array fails, and so does
// any element that fails.

// Elements in "groups".
class GroupInfosV3 {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::GroupInfoV3>& out);
};

// Elements in "members".
class GroupUserInfosV3 {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer,
                               std::vector<pellora::GroupUserInfoV3>& out);
};
