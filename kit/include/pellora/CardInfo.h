#pragma once

#include <string>
#include <vector>

#include "pellora/DoviUserInfo.h"
#include "pellora/Export.h"
#include "pellora/FileInfo.h"
#include "pellora/NoteInfo.h"
#include "pellora/RemarkInfo.h"

namespace pellora {

class JsonQtValue;

// The file a card is about, with the user who put it there.
class PELLORA_EXPORT CardFileInfo : public FileInfo {
public:
    CardFileInfo();
    CardFileInfo(const CardFileInfo& other);
    CardFileInfo& operator=(const CardFileInfo& other);
    ~CardFileInfo() override;

    // Read from the value itself: no "result", no "fileinfo" wrapper, the digest only from "fsha".
    static CardFileInfo fromJsonObject(const JsonQtValue& json);

    DoviUserInfo creator;
};

// A card (discussion item) of a group.
class PELLORA_EXPORT CardInfo {
public:
    CardInfo();
    CardInfo(const CardInfo& other);
    CardInfo& operator=(const CardInfo& other);
    ~CardInfo();

    // Fields come from the "card" member when that is present and not null.
    static CardInfo fromJsonObject(const JsonQtValue& json);

    DoviUserInfo creator;
    std::string title;
    std::string target_id;
    std::string detail;
    std::string ctype;
    std::string id;
    std::string display;
    std::string istop;
    DoviUserInfo editor;
    CardFileInfo file;
    long long mtime;
    long long remarkcount;
    std::string group_disabled;
    std::string groupid;
    std::vector<std::string> actions;
    std::string icon;
    NoteInfo note;
    RemarkInfo last_remark;
};

}  // namespace pellora
