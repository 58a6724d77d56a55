/*
 * Fills a caller's vector with groups or group users, both through the same required-list reader
 * and differing only in key and element type.
 */
#include "model/GroupV3Tags.h"

#include "model/RecordReading.h"

using pellora::JsonQtValue;
using pellora::reading::requiredList;

void GroupInfosV3::fromJsonObject(const JsonQtValue& answer, std::vector<pellora::GroupInfoV3>& out) {
    requiredList(answer, "groups", out);
}

void GroupUserInfosV3::fromJsonObject(const JsonQtValue& answer, std::vector<pellora::GroupUserInfoV3>& out) {
    requiredList(answer, "members", out);
}
