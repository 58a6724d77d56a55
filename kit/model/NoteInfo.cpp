/*
 * Reads a note from the object wrapped under "note" and returns it as a flat record, using
 * required readers for all seven fields.
 */
#include "pellora/NoteInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

namespace pellora {

NoteInfo::NoteInfo() : ctime(0), mtime(0) {}
NoteInfo::NoteInfo(const NoteInfo& other) = default;
NoteInfo& NoteInfo::operator=(const NoteInfo& other) = default;
NoteInfo::~NoteInfo() = default;

NoteInfo NoteInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    NoteInfo info;
    // Uses unwrap, not the lenient variant that GroupUserInfo uses. The reads below must go to
    // note, since json is only the wrapper.
    const JsonQtValue note = unwrap(json, "note");
    info.ctime = requiredInt64(note, "ctime");
    info.title = requiredText(note, "title");
    info.userid = requiredText(note, "userid");
    info.groupid = requiredText(note, "groupid");
    info.content = requiredText(note, "content");
    info.mtime = requiredInt64(note, "mtime");
    info.id = requiredText(note, "id");
    return info;
}

}  // namespace pellora
