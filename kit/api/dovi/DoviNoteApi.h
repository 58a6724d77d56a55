/*
 * Declares the note client, where create and update deliver a NoteInfo and delete delivers a text,
 * each through a callback the caller must keep alive.
 */
#pragma once

#include <memory>
#include <string>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviNoteApi.h"

namespace pellora {

// The note client. It keeps no state between calls; any thread may call it.
class DoviNoteApi : public DoviBaseApi, public IDoviNoteApi {
public:
    DoviNoteApi();
    ~DoviNoteApi() override;

    // Title and content are neighbouring strings, here and in updateNote(), so swapping them still
    // compiles and sends each under the other's name.
    void createNote(const Session& session, const std::string& groupId, const std::string& title,
                    const std::string& content, std::weak_ptr<INimbCallback<NoteInfo>> callback) override;
    void updateNote(const Session& session, const std::string& noteId, const std::string& title,
                    const std::string& content, std::weak_ptr<INimbCallback<NoteInfo>> callback) override;
    void deleteNote(const Session& session, const std::string& noteId,
                    std::weak_ptr<INimbCallback<std::string>> callback) override;
};

}  // namespace pellora
