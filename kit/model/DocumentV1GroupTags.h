#pragma once

// List tags of the document service's group, card, remark, message and share-link answers.

#include <vector>

#include "pellora/CardInfo.h"
#include "pellora/GroupInfo.h"
#include "pellora/GroupUserInfo.h"
#include "pellora/LightlinkInfo.h"
#include "pellora/MessageInfo.h"
#include "pellora/RemarkInfo.h"

namespace pellora {
class JsonQtValue;
}

// Every tag here reads a required list: an absent member or one that is not an array fails.

// Elements in "cards".
class CardInfos {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::CardInfo>& out);
};

// Elements in "remarks".
class RemarkInfos {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::RemarkInfo>& out);
};

// Elements in "groups".
class GroupInfos {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::GroupInfo>& out);
};

// Elements in "creationinfos".
class GroupTypeInfos {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::GroupTypeInfo>& out);
};

// Elements in "members".
class GroupUserInfos {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::GroupUserInfo>& out);
};

// Elements in "messages".
class MessageInfos {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::MessageInfo>& out);
};

// Elements in "lightlinks".
class LightlinkInfos {
public:
    static void fromJsonObject(const pellora::JsonQtValue& answer, std::vector<pellora::LightlinkInfo>& out);
};
