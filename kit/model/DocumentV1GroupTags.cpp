/*
 * Fills the caller's vectors from the document service's group lists by pairing each record type
 * with the member that holds its array. The element type of the vector selects the record, so the
 * name and the vector type have to match; a wrong name still compiles and shows only when an
 * answer is read.
 */
#include "model/DocumentV1GroupTags.h"

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

using pellora::JsonQtValue;
using pellora::reading::requiredList;

void CardInfos::fromJsonObject(const JsonQtValue& answer, std::vector<pellora::CardInfo>& out) {
    requiredList(answer, "cards", out);
}

void RemarkInfos::fromJsonObject(const JsonQtValue& answer, std::vector<pellora::RemarkInfo>& out) {
    requiredList(answer, "remarks", out);
}

void GroupInfos::fromJsonObject(const JsonQtValue& answer, std::vector<pellora::GroupInfo>& out) {
    requiredList(answer, "groups", out);
}

// The member name does not follow from the type name: group types lie under "creationinfos", as
// group users lie under "members".
void GroupTypeInfos::fromJsonObject(const JsonQtValue& answer, std::vector<pellora::GroupTypeInfo>& out) {
    requiredList(answer, "creationinfos", out);
}

void GroupUserInfos::fromJsonObject(const JsonQtValue& answer, std::vector<pellora::GroupUserInfo>& out) {
    requiredList(answer, "members", out);
}

void MessageInfos::fromJsonObject(const JsonQtValue& answer, std::vector<pellora::MessageInfo>& out) {
    requiredList(answer, "messages", out);
}

void LightlinkInfos::fromJsonObject(const JsonQtValue& answer, std::vector<pellora::LightlinkInfo>& out) {
    requiredList(answer, "lightlinks", out);
}
