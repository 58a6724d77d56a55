#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Text helpers over UTF-8 std::string. Case folding and white space are ASCII only, so the results
// do not depend on the process locale a host may have set.
namespace pellora {

// True for the same pointer; false when only one is null; else the first n bytes agree ignoring
// ASCII case (NUL bytes are compared like any other byte).
bool equalsNoCaseN(const char* a, const char* b, unsigned n);
// word occurs at position of text ignoring ASCII case; false when text is too short.
bool equalsNoCaseAt(const std::string& text, unsigned position, const std::string& word);
bool equalsNoCase(const std::string& a, const std::string& b);
bool isTrueText(const std::string& text);
bool isFalseText(const std::string& text);
// Case-sensitive; a null or empty prefix matches.
bool startsWith(const std::string& text, const char* prefix);
// Removes every ch; true when at least one was removed.
bool removeChar(std::string& text, char ch);
// The NUL-terminated text ("" for null) without its CR and LF bytes: a value from the host that
// goes into a header line.
std::string headerSafeText(const char* text);

// Leading white space, an optional sign and the leading digits; 0 when there are none. Values out
// of range saturate.
int stringToInt(const std::string& text);
int64_t stringToInt64(const std::string& text);
std::vector<int64_t> toInt64List(const std::vector<std::string>& texts);

std::string toString(long long value);
std::string toString(unsigned long long value);
std::string toString(long value);
std::string toString(unsigned long value);
std::string toString(int value);
std::string toString(unsigned value);
// As "%f" in the C locale ("1.500000"), however long the rendering is.
std::string toString(double value);
std::string toString(bool value);
// The NUL-terminated text; "" for null.
std::string toString(const char* value);

// Copy without leading and trailing white space.
std::string trim(const std::string& text);
// blankCounts false: text is empty; true: text holds nothing but white space.
bool isEmptyText(const std::string& text, bool blankCounts);
// Appends the pieces as std::getline with that delimiter reads them: nothing after a final
// delimiter, empty pieces between two delimiters, nothing for an empty text.
void splitString(const std::string& text, char delimiter, std::vector<std::string>& out);
// The texts in order with the separator between neighbours; "" for none.
std::string joinTexts(const std::vector<std::string>& texts, char separator);
// Lower-cased copy of at most length bytes from position, clipped to the end of text.
std::string toLowerRange(const std::string& text, unsigned position, unsigned length);

std::wstring utf8ToWide(const char* text);
std::wstring utf8ToWide(const std::string& text);
std::string wideToUtf8(const std::wstring& text);
std::string utf8ToLocal8Bit(const std::string& text);
std::string local8BitToUtf8(const std::string& text);

}  // namespace pellora
