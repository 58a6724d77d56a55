/*
 * Reads a card and the file record that can belong to one. Both readers fill a fresh record in
 * order and hand nested people and parts to the nested readers, so most of the work is choosing
 * how strict each member is. Nearly every plain member is required, and the first one that fails
 * ends the read without a record.
 */
#include "pellora/CardInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

namespace pellora {

CardFileInfo::CardFileInfo() = default;
CardFileInfo::CardFileInfo(const CardFileInfo& other) = default;
CardFileInfo& CardFileInfo::operator=(const CardFileInfo& other) = default;
CardFileInfo::~CardFileInfo() = default;

CardFileInfo CardFileInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    CardFileInfo info;
    info.fsha = requiredText(json, "fsha");
    info.ctime = requiredInt64(json, "ctime");
    info.parent = requiredText(json, "parent");
    info.fsize = requiredInt64(json, "fsize");
    info.fver = requiredInt64(json, "fver");
    info.userid = requiredText(json, "userid");
    info.ftype = requiredText(json, "ftype");
    info.fname = requiredText(json, "fname");
    info.mtime = requiredInt64(json, "mtime");
    info.groupid = requiredText(json, "groupid");
    info.fileid = requiredText(json, "fileid");
    // The nickname is the one lenient member here; a file without it is still accepted, while a
    // missing creator is not.
    info.user_nickname = text(json, "user_nickname");
    requiredNested(json, "creator", info.creator);
    return info;
}

CardInfo::CardInfo() : mtime(0), remarkcount(0) {}
CardInfo::CardInfo(const CardInfo& other) = default;
CardInfo& CardInfo::operator=(const CardInfo& other) = default;
CardInfo::~CardInfo() = default;

CardInfo CardInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    CardInfo info;
    // Everything below reads from card, not from json. Reading a member from json would miss it
    // whenever the card is nested under "card".
    const JsonQtValue card = unwrap(json, "card");
    info.actions = requiredTextList(card, "actions");
    // These three parts use the reader for parts that can be empty, unlike the creator and the
    // editor, which a card must have.
    nonEmptyNested(card, "file", info.file);
    nonEmptyNested(card, "note", info.note);
    nonEmptyNested(card, "last_remark", info.last_remark);
    requiredNested(card, "creator", info.creator);
    info.title = requiredText(card, "title");
    info.target_id = requiredText(card, "target_id");
    info.detail = requiredText(card, "detail");
    info.ctype = requiredText(card, "ctype");
    info.id = requiredText(card, "id");
    info.display = requiredText(card, "display");
    // This and group_disabled look like flags but are required as text and kept as text, so
    // callers have to compare strings, not test a bool.
    info.istop = requiredText(card, "istop");
    requiredNested(card, "editor", info.editor);
    info.mtime = requiredInt64(card, "mtime");
    info.remarkcount = requiredInt64(card, "remarkcount");
    info.group_disabled = requiredText(card, "group_disabled");
    info.groupid = requiredText(card, "groupid");
    info.icon = requiredText(card, "icon");
    return info;
}

}  // namespace pellora
