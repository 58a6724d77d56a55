#pragma once

#include <memory>
#include <string>

#include "pellora/Export.h"
#include "pellora/INimbCallback.h"
#include "pellora/NoteInfo.h"
#include "pellora/Session.h"

namespace pellora {

// The notes of a group. Every method returns at once; the answer reaches the callback on a kit
// worker thread. Empty texts are left out of the body; an empty note id of a change throws
// NimbException before anything is sent.
class PELLORA_EXPORT IDoviNoteApi {
public:
    IDoviNoteApi();
    IDoviNoteApi(const IDoviNoteApi& other);
    IDoviNoteApi& operator=(const IDoviNoteApi& other) = default;
    virtual ~IDoviNoteApi();

    virtual void createNote(const Session& session, const std::string& groupId, const std::string& title,
                            const std::string& content, std::weak_ptr<INimbCallback<NoteInfo>> callback) = 0;
    virtual void updateNote(const Session& session, const std::string& noteId, const std::string& title,
                            const std::string& content, std::weak_ptr<INimbCallback<NoteInfo>> callback) = 0;
    // Delivers the service's message, "" when it sends none.
    virtual void deleteNote(const Session& session, const std::string& noteId,
                            std::weak_ptr<INimbCallback<std::string>> callback) = 0;
};

}  // namespace pellora
