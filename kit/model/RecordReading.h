#pragma once

// The reading vocabulary of the record parsers: every field of a record is read by one of these
// kinds, so that absent, null and mistyped members behave the same way in every record.

#include <cstdio>
#include <string>
#include <vector>

#include "core/json/JsonGetters.h"
#include "core/json/JsonQtValue.h"

namespace pellora::reading {

// text: absent or null -> "", other kinds rendered as text. Never fails.
inline std::string text(const JsonQtValue& json, const char* key) {
    return getJsonAsString(json, key);
}

// required text: must be a JSON string.
inline std::string requiredText(const JsonQtValue& json, const char* key) {
    return getJsonString(json, key);
}

// id text: a required int64, kept as its decimal text.
inline std::string idText(const JsonQtValue& json, const char* key) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", getJsonInt64(json, key));
    return buffer;
}

inline long long requiredInt64(const JsonQtValue& json, const char* key) {
    return getJsonInt64(json, key);
}

inline long long int64Or(const JsonQtValue& json, const char* key, long long def = 0) {
    return getJsonInt64Or(json, key, def);
}

inline int intOr(const JsonQtValue& json, const char* key, int def = 0) {
    return getJsonIntOr(json, key, def);
}

inline bool requiredBool(const JsonQtValue& json, const char* key) {
    return getJsonBool(json, key);
}

inline bool boolOr(const JsonQtValue& json, const char* key, bool def = false) {
    return getJsonBoolOr(json, key, def);
}

inline double doubleOr(const JsonQtValue& json, const char* key, double def = 0.0) {
    return getJsonDoubleOr(json, key, def);
}

// A flag the service sends as a number: true exactly when it equals 1.
inline bool flagFromInt64(const JsonQtValue& json, const char* key) {
    return getJsonInt64Or(json, key, 0) == 1;
}
inline bool flagFromInt(const JsonQtValue& json, const char* key) {
    return getJsonIntOr(json, key, 0) == 1;
}

// required text list: an array of strings.
inline std::vector<std::string> requiredTextList(const JsonQtValue& json, const char* key) {
    std::vector<std::string> out;
    getJsonStringArray(json, key, out);
    return out;
}

// text list: elements rendered as text; anything but an array gives an empty list.
inline std::vector<std::string> textList(const JsonQtValue& json, const char* key) {
    std::vector<std::string> out;
    getJsonAsStringArray(json, key, out);
    return out;
}

// Wrapper rule: the member key when present and not null, else the answer itself. The lookup
// fails for an answer that is neither an object nor null.
inline JsonQtValue unwrap(const JsonQtValue& answer, const char* key) {
    JsonQtValue inner = answer[key];
    return inner.isNull() ? answer : inner;
}

// Wrapper rule of the records that also read answers of other kinds themselves.
inline JsonQtValue unwrapLenient(const JsonQtValue& answer, const char* key) {
    JsonQtValue inner = getJsonMemberOrNull(answer, key);
    return inner.isNull() ? answer : inner;
}

template <typename T>
T parseRecord(const JsonQtValue& json) {
    return T::fromJsonObject(json);
}

// optional nested: parsed when present and not null; else the field keeps its default.
template <typename T, typename Parse>
void optionalNested(const JsonQtValue& json, const char* key, T& field, Parse parse) {
    JsonQtValue member = getJsonMemberOrNull(json, key);
    if (!member.isNull()) {
        field = parse(member);
    }
}
template <typename T>
void optionalNested(const JsonQtValue& json, const char* key, T& field) {
    optionalNested(json, key, field, parseRecord<T>);
}

// required nested: absent or null fails with the strict getter's message.
template <typename T, typename Parse>
void requiredNested(const JsonQtValue& json, const char* key, T& field, Parse parse) {
    field = parse(getJsonMember(json, key));
}
template <typename T>
void requiredNested(const JsonQtValue& json, const char* key, T& field) {
    requiredNested(json, key, field, parseRecord<T>);
}

// always nested: the nested parser runs on the member, a null value when it is absent.
template <typename T, typename Parse>
void alwaysNested(const JsonQtValue& json, const char* key, T& field, Parse parse) {
    field = parse(getJsonMemberOrNull(json, key));
}
template <typename T>
void alwaysNested(const JsonQtValue& json, const char* key, T& field) {
    alwaysNested(json, key, field, parseRecord<T>);
}

// non-empty nested: parsed when present, not null and not an empty object or array.
template <typename T, typename Parse>
void nonEmptyNested(const JsonQtValue& json, const char* key, T& field, Parse parse) {
    JsonQtValue member = getJsonMemberOrNull(json, key);
    if (member.isNull()) {
        return;
    }
    if ((member.isObject() || member.isArray()) && member.empty()) {
        return;
    }
    field = parse(member);
}
template <typename T>
void nonEmptyNested(const JsonQtValue& json, const char* key, T& field) {
    nonEmptyNested(json, key, field, parseRecord<T>);
}

// Appends one parsed element per element of array, in order.
template <typename Container, typename Parse>
void appendElements(const JsonQtValue& array, Container& out, Parse parse) {
    for (auto it = array.begin(); it != array.end(); ++it) {
        out.push_back(parse(*it));
    }
}

// lenient list: one element per array element when the member is an array, nothing otherwise.
template <typename T, typename Parse>
void lenientList(const JsonQtValue& json, const char* key, std::vector<T>& out, Parse parse) {
    JsonQtValue array = getJsonMemberOrNull(json, key);
    if (array.isArray()) {
        appendElements(array, out, parse);
    }
}
template <typename T>
void lenientList(const JsonQtValue& json, const char* key, std::vector<T>& out) {
    lenientList(json, key, out, parseRecord<T>);
}

// required list: absent or null fails with "json object don't has the key!", another kind with
// "json is not a array.".
template <typename T, typename Parse>
void requiredList(const JsonQtValue& json, const char* key, std::vector<T>& out, Parse parse) {
    appendElements(getJsonArrayMember(json, key), out, parse);
}
template <typename T>
void requiredList(const JsonQtValue& json, const char* key, std::vector<T>& out) {
    requiredList(json, key, out, parseRecord<T>);
}

}  // namespace pellora::reading
