/*
 * Creates, updates and deletes notes through one base path, where the HTTP verb selects the
 * action. Creating puts the group in the body, while updating and deleting name the note as a path
 * segment.
 */
#include "api/dovi/DoviNoteApi.h"

namespace pellora {

IDoviNoteApi::IDoviNoteApi() = default;
IDoviNoteApi::IDoviNoteApi(const IDoviNoteApi&) = default;
IDoviNoteApi::~IDoviNoteApi() = default;

DoviNoteApi::DoviNoteApi() = default;

DoviNoteApi::~DoviNoteApi() = default;

void DoviNoteApi::createNote(const Session& session, const std::string& groupId, const std::string& title,
                             const std::string& content, std::weak_ptr<INimbCallback<NoteInfo>> callback) {
    call(&session, SignReqBuilder::kPost)
        .path("/api/notes")
        .json("groupid", groupId)
        .json("title", title)
        .json("content", content)
        .submitRecord(std::move(callback));
}

// The group is not sent, so this request carries only the new title and content. Both go out on
// each call, so a caller changing one must supply the other as well.
void DoviNoteApi::updateNote(const Session& session, const std::string& noteId, const std::string& title,
                             const std::string& content, std::weak_ptr<INimbCallback<NoteInfo>> callback) {
    call(&session, SignReqBuilder::kPut)
        .path("/api/notes")
        .segment(noteId)
        .json("title", title)
        .json("content", content)
        .submitRecord(std::move(callback));
}

// The result is the text of the answer's "msg" field, not a note record.
void DoviNoteApi::deleteNote(const Session& session, const std::string& noteId,
                             std::weak_ptr<INimbCallback<std::string>> callback) {
    call(&session, SignReqBuilder::kDelete)
        .path("/api/notes")
        .segment(noteId)
        .submitText(std::move(callback), "msg");
}

}  // namespace pellora
