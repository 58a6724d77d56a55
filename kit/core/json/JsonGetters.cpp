/*
 * Reads typed values out of JSON objects in a strict and a lenient style. The strict getters fetch
 * a member through getJsonMember() or getJsonArrayMember() and then check its type or hand it to a
 * converter, which throws when the value does not fit. The lenient getters fetch through
 * getJsonMemberOrNull(), so a missing member becomes a null value, and then use jsonToString() or
 * a converter ending in Or. Number conversions look at the classification bits before casting a
 * double to an integer.
 */
#include "core/json/JsonGetters.h"

#include "core/json/JsonNumber.h"

#include <QRegularExpression>
#include <QString>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace pellora {

namespace {

// 2^63 is exact as a double, while the largest long long, 2^63 - 1, would round up to it; range
// checks therefore use a strict less-than against this value.
constexpr double kTwoPow63 = 9223372036854775808.0;

// PCRE matches in linear stack space; std::regex recurses once per character and a long digit
// string in an answer would overflow the stack. The pattern is never destroyed: tasks the module
// drains at exit or unload still parse answers.
bool isNumberText(const std::string& text) {
    // Each part of the pattern is optional, so "", "-" and ".5" match while "5." and "1e3" do not.
    // The callers leave it to the number parser to reject texts without digits.
    static const auto* pattern = new QRegularExpression(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\-|\\+)?[0-9]*(\\.[0-9]+)?")));
    return pattern->match(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))).hasMatch();
}

// Only text is folded to lower case, so word must be given in lower case.
bool equalsIgnoringAsciiCase(const std::string& text, const char* word) {
    std::size_t i = 0;
    for (; i < text.size() && word[i] != '\0'; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != word[i]) {
            return false;
        }
    }
    // Both must end together: "tru" and "truex" are not "true".
    return i == text.size() && word[i] == '\0';
}

std::uint32_t numberBits(const JsonQtValue& value) {
    const std::uint32_t flags = value.getFlags();
    // Bits already stored with the value are reused; otherwise they are worked out afresh on each
    // call and not written back.
    if ((flags & JsonQtValue::kNumberClassified) != 0) {
        return flags & JsonQtValue::kNumberBits;
    }
    return classifyJsonNumber(value.qtValue());
}

// The C locale's strtod without the locale: a host's LC_NUMERIC must not change what a number
// text means. Errors are those std::stod reports.
double numberTextToDouble(const std::string& text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars accepts a leading minus but no plus, unlike strtod.
    if (first != last && *first == '+') {
        ++first;
    }
    double result = 0.0;
    const std::from_chars_result parsed = std::from_chars(first, last, result);
    if (parsed.ec == std::errc::result_out_of_range) {
        throw std::out_of_range("stod");
    }
    // Stopping before the end counts as a failure too, so a number followed by other characters is
    // not read as its prefix.
    if (parsed.ec != std::errc() || parsed.ptr != last) {
        throw std::invalid_argument("stod");
    }
    return result;
}

// T is named by the caller and Convert is deduced. Catching everything matters because the
// converters throw std::runtime_error for a wrong type but std::invalid_argument or
// std::out_of_range for a number text without a usable value.
template <typename T, typename Convert>
T convertOr(Convert convert, const JsonQtValue& value, T def) {
    try {
        return convert(value);
    } catch (...) {
        return def;
    }
}

}  // namespace

JsonQtValue getJsonMember(const JsonQtValue& json, const char* key) {
    if (key == nullptr) {
        throw std::runtime_error("Null key.");
    }
    // An absent member and an explicit JSON null end in the same error here; optional members
    // belong to getJsonMemberOrNull().
    JsonQtValue member = json.member(key);
    if (member.isNull()) {
        throw std::runtime_error("json object don't has the key!");
    }
    return member;
}

JsonQtValue getJsonArrayMember(const JsonQtValue& json, const char* key) {
    JsonQtValue member = getJsonMember(json, key);
    if (!member.isArray()) {
        throw std::runtime_error("json is not a array.");
    }
    return member;
}

JsonQtValue getJsonMemberOrNull(const JsonQtValue& json, const char* key) {
    // Testing for an object first keeps other json types away from member(). The null value
    // returned instead makes the converters throw, and so yields the default in the Or forms,
    // while jsonToString() turns it into "".
    if (key == nullptr || !json.isObject()) {
        return JsonQtValue(QJsonValue());
    }
    return json.member(key);
}

std::string getJsonString(const JsonQtValue& json, const char* key) {
    const JsonQtValue member = getJsonMember(json, key);
    if (!member.isString()) {
        throw std::runtime_error("json value is not a string.");
    }
    return member.getString();
}

bool getJsonBool(const JsonQtValue& json, const char* key) {
    return jsonToBool(getJsonMember(json, key));
}

int getJsonInt(const JsonQtValue& json, const char* key) {
    return jsonToInt(getJsonMember(json, key));
}

long long getJsonInt64(const JsonQtValue& json, const char* key) {
    return jsonToInt64(getJsonMember(json, key));
}

double getJsonDouble(const JsonQtValue& json, const char* key) {
    return jsonToDouble(getJsonMember(json, key));
}

void getJsonStringArray(const JsonQtValue& json, const char* key, std::vector<std::string>& out) {
    const JsonQtValue array = getJsonArrayMember(json, key);
    // out is not cleared, so elements land behind whatever the caller already had in it.
    for (JsonQtArrayIterator it = array.begin(); it != array.end(); ++it) {
        const JsonQtValue element = *it;
        if (!element.isString()) {
            throw std::runtime_error("json value is not a string.");
        }
        out.push_back(element.getString());
    }
}

void getJsonAsStringArray(const JsonQtValue& json, const char* key, std::vector<std::string>& out) {
    const JsonQtValue array = getJsonMemberOrNull(json, key);
    for (JsonQtArrayIterator it = array.begin(); it != array.end(); ++it) {
        // Elements are converted rather than checked: a number 5 is appended as "5" and a null as
        // "".
        out.push_back(jsonToString(*it));
    }
}

std::string getJsonAsString(const JsonQtValue& json, const char* key) {
    return jsonToString(getJsonMemberOrNull(json, key));
}

bool getJsonBoolOr(const JsonQtValue& json, const char* key, bool def) {
    return jsonToBoolOr(getJsonMemberOrNull(json, key), def);
}

int getJsonIntOr(const JsonQtValue& json, const char* key, int def) {
    return jsonToIntOr(getJsonMemberOrNull(json, key), def);
}

long long getJsonInt64Or(const JsonQtValue& json, const char* key, long long def) {
    return jsonToInt64Or(getJsonMemberOrNull(json, key), def);
}

double getJsonDoubleOr(const JsonQtValue& json, const char* key, double def) {
    return jsonToDoubleOr(getJsonMemberOrNull(json, key), def);
}

// Accepts a JSON bool or the words true and false in any case. Numbers fail, and so do texts such
// as "1" or "yes".
bool jsonToBool(const JsonQtValue& value) {
    switch (value.getType()) {
        case JsonQtValue::Bool:
            return value.qtValue().toBool();
        case JsonQtValue::String: {
            const std::string text = value.getString();
            if (equalsIgnoringAsciiCase(text, "true")) {
                return true;
            }
            if (equalsIgnoringAsciiCase(text, "false")) {
                return false;
            }
            break;
        }
        default:
            break;
    }
    throw std::runtime_error("json value is not a bool.");
}

long long jsonToInt64(const JsonQtValue& value) {
    switch (value.getType()) {
        case JsonQtValue::Bool:
            return value.qtValue().toBool() ? 1 : 0;
        case JsonQtValue::Number: {
            const std::uint32_t bits = numberBits(value);
            const JsonNumber number = readJsonNumber(value.qtValue());
            if ((bits & JsonQtValue::kFitsInt64) != 0) {
                // The integer is taken directly when there is one, because going through the
                // double would round large values: 9007199254740993 would come back as
                // 9007199254740992.
                return number.isInteger ? number.integer : static_cast<long long>(number.real);
            }
            // Truncation is only defined for doubles inside the 64-bit range; huge negative
            // integers and non-finite values fail like any other unconvertible number.
            if ((bits & JsonQtValue::kNotIntegral) != 0 && std::isfinite(number.real) &&
                number.real > -kTwoPow63 && number.real < kTwoPow63) {
                // Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. A whole double
                // such as 1e19 does not get here, since it lacks both bits, and fails below.
                return static_cast<long long>(number.real);
            }
            break;
        }
        case JsonQtValue::String: {
            const std::string text = value.getString();
            // A text with a point is refused even if its fraction is zero: "12" gives 12, "12.0"
            // fails. jsonToDouble() accepts both.
            if (text.find('.') == std::string::npos && isNumberText(text)) {
                return std::stoll(text, nullptr, 10);
            }
            break;
        }
        default:
            break;
    }
    throw std::runtime_error("json can not convert to int64.");
}

int jsonToInt(const JsonQtValue& value) {
    // No range check happens here: 4294967298 becomes 2, and jsonToIntOr() returns that 2 rather
    // than its default.
    return static_cast<int>(jsonToInt64(value));
}

double jsonToDouble(const JsonQtValue& value) {
    switch (value.getType()) {
        case JsonQtValue::Bool:
            return value.qtValue().toBool() ? 1.0 : 0.0;
        case JsonQtValue::Number:
            // real is filled for integers as well, rounded to the nearest double above 2^53.
            return readJsonNumber(value.qtValue()).real;
        case JsonQtValue::String: {
            const std::string text = value.getString();
            if (isNumberText(text)) {
                return numberTextToDouble(text);
            }
            break;
        }
        default:
            break;
    }
    throw std::runtime_error("json can not convert to double.");
}

std::string jsonToString(const JsonQtValue& value) {
    switch (value.getType()) {
        case JsonQtValue::Null:
            return std::string();
        case JsonQtValue::Bool:
            return value.qtValue().toBool() ? "true" : "false";
        case JsonQtValue::String:
            return value.getString();
        case JsonQtValue::Object:
        case JsonQtValue::Array:
            return value.toJsonString();
        case JsonQtValue::Number:
            break;
    }
    const std::uint32_t bits = numberBits(value);
    const JsonNumber number = readJsonNumber(value.qtValue());
    // Tested first, since the casts further down are meant for whole values: 2.5 becomes
    // "2.500000".
    if ((bits & JsonQtValue::kNotIntegral) != 0) {
        return formatJsonDouble(number.real, 6);
    }
    if (number.isInteger) {
        return std::to_string(number.integer);
    }
    if ((bits & JsonQtValue::kFitsInt64) != 0) {
        return std::to_string(static_cast<long long>(number.real));
    }
    if ((bits & JsonQtValue::kFitsUint64) != 0) {
        // Whole doubles from 2^63 up to below 2^64 land here: 1e19 prints as
        // "10000000000000000000", which a cast to long long could not hold.
        return std::to_string(static_cast<unsigned long long>(number.real));
    }
    // Integral but beyond 64 bits: every digit of the double, still without decimals.
    return formatJsonDouble(number.real, 0);
}

bool jsonToBoolOr(const JsonQtValue& value, bool def) {
    return convertOr<bool>(jsonToBool, value, def);
}

int jsonToIntOr(const JsonQtValue& value, int def) {
    return convertOr<int>(jsonToInt, value, def);
}

long long jsonToInt64Or(const JsonQtValue& value, long long def) {
    return convertOr<long long>(jsonToInt64, value, def);
}

double jsonToDoubleOr(const JsonQtValue& value, double def) {
    return convertOr<double>(jsonToDouble, value, def);
}

}  // namespace pellora
