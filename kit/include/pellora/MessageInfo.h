#pragma once

#include <string>

#include "pellora/Export.h"
#include "pellora/RemarkInfo.h"

namespace pellora {

class JsonQtValue;

// The note a message's card refers to.
class PELLORA_EXPORT CardNote {
public:
    CardNote();
    CardNote(const CardNote& other);
    CardNote& operator=(const CardNote& other);
    ~CardNote();

    static CardNote fromJsonObject(const JsonQtValue& json);

    std::string title;
};

// The file a message's card refers to.
class PELLORA_EXPORT CardFile {
public:
    CardFile();
    CardFile(const CardFile& other);
    CardFile& operator=(const CardFile& other);
    ~CardFile();

    static CardFile fromJsonObject(const JsonQtValue& json);

    std::string fname;
};

// The card a message refers to.
class PELLORA_EXPORT Card {
public:
    Card();
    Card(const Card& other);
    Card& operator=(const Card& other);
    ~Card();

    static Card fromJsonObject(const JsonQtValue& json);

    CardNote note;
    CardFile file;
    std::string target_id;
    std::string id;
    std::string ctype;
};

// A message received or sent.
class PELLORA_EXPORT MessageInfo {
public:
    MessageInfo();
    MessageInfo(const MessageInfo& other);
    MessageInfo& operator=(const MessageInfo& other);
    ~MessageInfo();

    static MessageInfo fromJsonObject(const JsonQtValue& json);

    std::string content;
    long long ctime;
    Editor creator;
    std::string group_name;
    std::string mtype;
    std::string id;
    Card card;
};

}  // namespace pellora
