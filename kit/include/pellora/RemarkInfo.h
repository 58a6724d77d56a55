#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// Who wrote a remark or a message.
class PELLORA_EXPORT Editor {
public:
    Editor();
    Editor(const Editor& other);
    Editor& operator=(const Editor& other);
    ~Editor();

    static Editor fromJsonObject(const JsonQtValue& json);

    std::string nickname;
    std::string pic;
    std::string userid;
    std::string utype;
};

// A remark (comment) on a card or a file.
class PELLORA_EXPORT RemarkInfo {
public:
    RemarkInfo();
    RemarkInfo(const RemarkInfo& other);
    RemarkInfo& operator=(const RemarkInfo& other);
    ~RemarkInfo();

    // Fields come from the "remark" member when that is present and not null.
    static RemarkInfo fromJsonObject(const JsonQtValue& json);

    std::string id;
    std::string parentid;
    std::string userid;
    Editor creator;
    std::string cardid;
    std::string content;
    long long ctime;
    std::string istop;
    std::vector<std::string> actions;
};

}  // namespace pellora
