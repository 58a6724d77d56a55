/*
 * Builds the text of a JSON object from members that are turned into JSON text as they are added.
 * The add methods render their value and pass it to add(), which files it under the normalized
 * name in a map sorted by NameOrder; text() then joins the finished pieces. Only names are still
 * escaped at that last step, because the map needs them raw for comparison.
 */
#include "core/json/JsonObjectText.h"

#include "core/json/JsonQtValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <cstring>

namespace pellora {

namespace {

bool isAscii(const char* text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isAscii(const std::string& text) {
    return isAscii(text.data(), text.size());
}

// Qt's text of one value: the value written as the only element of an array, brackets taken off.
std::string qtValueText(const QJsonValue& value) {
    // QJsonDocument takes only an array or object at the top, hence the wrapping: the number 5 is
    // written as "[5]" and cut to "5".
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return std::string(array.constData() + 1, static_cast<std::size_t>(array.size() - 2));
}

QString fromUtf8(const char* text, std::size_t size) {
    return QString::fromUtf8(text, static_cast<qsizetype>(size));
}

char hexDigit(unsigned value) {
    return static_cast<char>(value < 10 ? '0' + value : 'a' + value - 10);
}

std::string stringText(const char* text, std::size_t size) {
    std::string out;
    JsonObjectText::appendString(out, text, size);
    return out;
}

}  // namespace

bool JsonObjectText::NameOrder::operator()(const std::string& left, const std::string& right) const {
    // Both branches give the same order for ASCII, so choosing per pair keeps the map's ordering
    // consistent. Bytes will not do for other names: U+E000 sorts before U+10000 in UTF-8 but
    // after it in UTF-16, where the latter starts with 0xD800.
    if (isAscii(left) && isAscii(right)) {
        return left < right;
    }
    return fromUtf8(left.data(), left.size()) < fromUtf8(right.data(), right.size());
}

void JsonObjectText::appendString(std::string& out, const char* text, std::size_t size) {
    // One byte of 0x80 or above sends the whole text through Qt.
    if (!isAscii(text, size)) {
        out += qtValueText(QJsonValue(fromUtf8(text, size)));
        return;
    }
    out.reserve(out.size() + size + 2);
    out += '"';
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        // The backslash is common to all escapes; the switch adds what follows it.
        out += '\\';
        switch (c) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '\b':
                out += 'b';
                break;
            case '\f':
                out += 'f';
                break;
            case '\n':
                out += 'n';
                break;
            case '\r':
                out += 'r';
                break;
            case '\t':
                out += 't';
                break;
            default:
                out += "u00";
                out += hexDigit(c >> 4);
                out += hexDigit(c & 0xF);
        }
    }
    out += '"';
}

std::string JsonObjectText::memberName(const char* name) {
    // A null name is treated as the empty name.
    const std::size_t size = name != nullptr ? std::strlen(name) : 0;
    if (isAscii(name, size)) {
        return std::string(name, size);
    }
    // The name Qt would keep, so that two spellings Qt reads alike are one member here as well.
    return fromUtf8(name, size).toStdString();
}

// valueText must already be complete JSON, because text() copies it unchanged. Adding a name again
// replaces its value.
void JsonObjectText::add(const char* name, std::string valueText) {
    members_.insert_or_assign(memberName(name), std::move(valueText));
}

void JsonObjectText::addBool(const char* name, bool value) {
    add(name, value ? "true" : "false");
}

void JsonObjectText::addNumber(const char* name, long long value) {
    add(name, std::to_string(value));
}

void JsonObjectText::addText(const char* name, const char* text) {
    // A null text is written as an empty string literal, not as JSON null.
    add(name, stringText(text, text != nullptr ? std::strlen(text) : 0));
}

void JsonObjectText::addText(const char* name, const std::string& text) {
    add(name, stringText(text.data(), text.size()));
}

void JsonObjectText::addValue(const char* name, const JsonQtValue& value) {
    add(name, qtValueText(value.qtValue()));
}

void JsonObjectText::addNumberArray(const char* name, const std::vector<long long>& values) {
    std::string array = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            array += ',';
        }
        array += std::to_string(values[i]);
    }
    array += ']';
    add(name, std::move(array));
}

void JsonObjectText::addTextArray(const char* name, const std::vector<std::string>& texts) {
    std::string array = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            array += ',';
        }
        appendString(array, texts[i].data(), texts[i].size());
    }
    array += ']';
    add(name, std::move(array));
}

void JsonObjectText::addObjectArray(const char* name, const char* key,
                                    const std::vector<std::string>& texts) {
    // The key is normalized and escaped once, then reused for each object: key "id" with texts a
    // and b gives [{"id":"a"},{"id":"b"}].
    const std::string keyName = memberName(key);
    const std::string keyText = stringText(keyName.data(), keyName.size());
    std::string array = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            array += ',';
        }
        array += '{';
        array += keyText;
        array += ':';
        appendString(array, texts[i].data(), texts[i].size());
        array += '}';
    }
    array += ']';
    add(name, std::move(array));
}

std::string JsonObjectText::text() const {
    std::size_t size = 2;
    for (const auto& [name, value] : members_) {
        // The 4 covers two quotes, a colon and a comma. It is an estimate for reserve() only:
        // {"a":1} counts 8 for 7 characters, and escaped names may need more, in which case the
        // string grows.
        size += name.size() + value.size() + 4;
    }
    std::string out;
    out.reserve(size);
    out += '{';
    bool first = true;
    for (const auto& [name, value] : members_) {
        if (!first) {
            out += ',';
        }
        first = false;
        appendString(out, name.data(), name.size());
        out += ':';
        out += value;
    }
    out += '}';
    return out;
}

}  // namespace pellora
