#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// A note of a group.
class PELLORA_EXPORT NoteInfo {
public:
    NoteInfo();
    NoteInfo(const NoteInfo& other);
    NoteInfo& operator=(const NoteInfo& other);
    ~NoteInfo();

    // Fields come from the "note" member when that is present and not null.
    static NoteInfo fromJsonObject(const JsonQtValue& json);

    long long ctime;
    std::string title;
    std::string userid;
    std::string groupid;
    std::string content;
    long long mtime;
    std::string id;
};

}  // namespace pellora
