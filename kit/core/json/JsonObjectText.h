#pragma once

#include <map>
#include <string>
#include <vector>

namespace pellora {

class JsonQtValue;

// The compact JSON text of an object built member by member, written exactly as Qt writes the same
// object (QJsonDocument::toJson(Compact)): members in Qt's key order, a later member of the same name
// replacing an earlier one, strings escaped as Qt escapes them. Texts are UTF-8. ASCII names and
// texts are written here directly; anything else goes through Qt, so the bytes never differ.
class JsonObjectText {
public:
    bool empty() const { return members_.empty(); }

    // A name (or a text given as const char*) ends at its first NUL, as in Qt's UTF-8 reading of a C
    // string; a std::string text is taken whole.
    void addBool(const char* name, bool value);
    void addNumber(const char* name, long long value);
    void addText(const char* name, const char* text);
    void addText(const char* name, const std::string& text);
    // Any JSON value, as Qt writes it.
    void addValue(const char* name, const JsonQtValue& value);
    void addNumberArray(const char* name, const std::vector<long long>& values);
    void addTextArray(const char* name, const std::vector<std::string>& texts);
    // [{key: text}, ...] in order.
    void addObjectArray(const char* name, const char* key, const std::vector<std::string>& texts);

    // "{...}"; "{}" when empty.
    std::string text() const;

    // Appends text as a JSON string literal, quotes included, the way Qt writes it.
    static void appendString(std::string& out, const char* text, std::size_t size);

private:
    // Qt orders names as UTF-16 strings, which for ASCII is byte order.
    struct NameOrder {
        bool operator()(const std::string& left, const std::string& right) const;
    };

    // The member's name as Qt keeps it: read as UTF-8 up to its first NUL.
    static std::string memberName(const char* name);
    void add(const char* name, std::string valueText);

    std::map<std::string, std::string, NameOrder> members_;
};

}  // namespace pellora
