#pragma once

#include "core/json/JsonQtValue.h"

#include <string>
#include <vector>

namespace pellora {

// Member getters over an object value; key is NUL-terminated UTF-8. The strict forms throw
// std::runtime_error, the forms ending in Or return the default on any failure.

// The member as a read-only view; fails for a null key, an absent or JSON null member, and a json
// that is neither Object nor Null.
JsonQtValue getJsonMember(const JsonQtValue& json, const char* key);
// As getJsonMember; the member must be an Array.
JsonQtValue getJsonArrayMember(const JsonQtValue& json, const char* key);
// The member when json is an Object, else a null value. Never fails.
JsonQtValue getJsonMemberOrNull(const JsonQtValue& json, const char* key);

std::string getJsonString(const JsonQtValue& json, const char* key);
bool getJsonBool(const JsonQtValue& json, const char* key);
int getJsonInt(const JsonQtValue& json, const char* key);
long long getJsonInt64(const JsonQtValue& json, const char* key);
double getJsonDouble(const JsonQtValue& json, const char* key);
// Appends the text of every element; an element that is not a String fails, after the elements
// before it have been appended.
void getJsonStringArray(const JsonQtValue& json, const char* key, std::vector<std::string>& out);

// Lenient forms: never fail.
void getJsonAsStringArray(const JsonQtValue& json, const char* key, std::vector<std::string>& out);
std::string getJsonAsString(const JsonQtValue& json, const char* key);
bool getJsonBoolOr(const JsonQtValue& json, const char* key, bool def);
int getJsonIntOr(const JsonQtValue& json, const char* key, int def);
long long getJsonInt64Or(const JsonQtValue& json, const char* key, long long def);
double getJsonDoubleOr(const JsonQtValue& json, const char* key, double def);

// Converters of one value. Number texts are an optional sign, digits and an optional fraction
// with at least one digit; a text that has that shape but no value (empty, a lone sign, beyond the
// range) fails with std::invalid_argument or std::out_of_range instead.
bool jsonToBool(const JsonQtValue& value);
long long jsonToInt64(const JsonQtValue& value);
// jsonToInt64 narrowed to 32 bits.
int jsonToInt(const JsonQtValue& value);
double jsonToDouble(const JsonQtValue& value);
// Integral numbers without decimals, other numbers with six; texts as they are; bools as
// true/false; containers as compact JSON; null as "".
std::string jsonToString(const JsonQtValue& value);

bool jsonToBoolOr(const JsonQtValue& value, bool def);
int jsonToIntOr(const JsonQtValue& value, int def);
long long jsonToInt64Or(const JsonQtValue& value, long long def);
double jsonToDoubleOr(const JsonQtValue& value, double def);

}  // namespace pellora
