/*
 * Turns a remark answer into a record that nests its creator as an Editor. Every field is
 * mandatory at both levels, so one failing member, even inside the creator, ends the whole parse.
 */
#include "pellora/RemarkInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

namespace pellora {

Editor::Editor() = default;
Editor::Editor(const Editor& other) = default;
Editor& Editor::operator=(const Editor& other) = default;
Editor::~Editor() = default;

Editor Editor::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    Editor editor;
    editor.nickname = requiredText(json, "nickname");
    editor.pic = requiredText(json, "pic");
    editor.userid = requiredText(json, "userid");
    editor.utype = requiredText(json, "utype");
    return editor;
}

RemarkInfo::RemarkInfo() : ctime(0) {}
RemarkInfo::RemarkInfo(const RemarkInfo& other) = default;
RemarkInfo& RemarkInfo::operator=(const RemarkInfo& other) = default;
RemarkInfo::~RemarkInfo() = default;

RemarkInfo RemarkInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    RemarkInfo info;
    // Both shapes are accepted: {"remark": {...}} is read from the inner object, a bare remark
    // from the answer itself. All later reads must use remark, not json, or the wrapped shape
    // would fail.
    const JsonQtValue remark = unwrap(json, "remark");
    info.id = requiredText(remark, "id");
    info.parentid = requiredText(remark, "parentid");
    info.userid = requiredText(remark, "userid");
    requiredNested(remark, "creator", info.creator);
    info.cardid = requiredText(remark, "cardid");
    info.content = requiredText(remark, "content");
    info.ctime = requiredInt64(remark, "ctime");
    // Kept as text and required to be a JSON string; a number or bool here fails the record.
    info.istop = requiredText(remark, "istop");
    info.actions = requiredTextList(remark, "actions");
    return info;
}

}  // namespace pellora
