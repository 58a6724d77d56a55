#include "core/logging/DumpMasking.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config/DeploymentSettings.h"
#include "core/sign/SignCommon.h"
#include "core/util/HeaderNames.h"
#include "core/util/TextUtil.h"

namespace pellora {

namespace {

constexpr char kMask = '#';
constexpr size_t kVisibleSessionTail = 10;
constexpr char kSessionHeaderName[] = "JOV-Sid";

// Members and parameters whose values are credentials: passwords, tokens, session ids and keys (a
// session's "accessid" with its "secretkey"), the sign-in ticket ("ssid"), a link's share id ("sid"),
// a store's upload authorization.
const char* const kSecretNames[] = {"password",     "jov_sid",   "access_token",  "refresh_token", "mac_key",
                                    "appkey",       "smscode",   "chkcode",       "secure_key",    "token",
                                    "uptoken",      "signature", "secretkey",     "secret_key",    "secret",
                                    "sessiontoken", "accesskey", "authorization", "ssid",          "sid",
                                    "ticket",       "accessid"};

// Query parameters only: an OAuth authorisation code. As a JSON member "code" is an answer's error
// code, which the dump must keep.
const char* const kSecretQueryNames[] = {"code"};

std::string lower(const std::string& text) {
    return toLowerRange(text, 0, static_cast<unsigned>(text.size()));
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void maskRange(std::string& text, size_t begin, size_t end) {
    for (size_t i = begin; i < end && i < text.size(); ++i) {
        text[i] = kMask;
    }
}

std::string masked(const std::string& value) {
    return std::string(value.size(), kMask);
}

// Each cookie's value; names, '=' and separators stay.
std::string maskCookieValues(const std::string& value) {
    std::string out = value;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find(';', start);
        if (end == std::string::npos) {
            end = out.size();
        }
        const size_t equals = out.find('=', start);
        size_t from = (equals != std::string::npos && equals < end) ? equals + 1 : start;
        for (size_t i = from; i < end; ++i) {
            if (out[i] != ' ' && out[i] != '\t') {
                out[i] = kMask;
            }
        }
        start = end + 1;
    }
    return out;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

size_t skipSpaces(const std::string& text, size_t i) {
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    return i;
}

// Where a JSON member's value lies: [begin, end) is what gets masked (a string's content or a
// bare token); memberEnd is just past the whole value (its closing quote included).
struct ValueSpan {
    size_t begin;
    size_t end;
    size_t memberEnd;
};

// The value that starts at i (after the colon), in plain JSON or in JSON carried as an escaped
// string (quotes written \").
bool findValue(const std::string& text, size_t i, bool escaped, ValueSpan& span) {
    if (!escaped && i < text.size() && text[i] == '"') {
        size_t j = i + 1;
        while (j < text.size() && text[j] != '"') {
            j += text[j] == '\\' ? 2 : 1;
        }
        span = {i + 1, std::min(j, text.size()), std::min(j + 1, text.size())};
        return true;
    }
    if (escaped && text.compare(i, 2, "\\\"") == 0) {
        size_t j = i + 2;
        while (j + 1 < text.size() && !(text[j] == '\\' && text[j + 1] == '"' && text[j - 1] != '\\')) {
            ++j;
        }
        if (j + 1 >= text.size()) {
            j = text.size();
        }
        span = {i + 2, j, std::min(j + 2, text.size())};
        return true;
    }
    if (i >= text.size() || text[i] == '{' || text[i] == '[') {
        return false;  // a nested object or array: its own secret members are found by name
    }
    size_t j = i;
    while (j < text.size() && !isSpace(text[j]) && text[j] != ',' && text[j] != '}' && text[j] != ']' &&
           text[j] != '\\' && text[j] != '"') {
        ++j;
    }
    if (j == i) {
        return false;
    }
    span = {i, j, j};
    return true;
}

// Calls onMember(keyStart, span) for every member called name (ignoring case), first to last, in one
// pass over the text. onMember may change the value it is given, but nothing before or after it.
template <typename OnMember>
void forEachMember(std::string& text, const std::string& name, OnMember onMember) {
    const std::string lowerText = lower(text);
    size_t at = 0;
    while ((at = lowerText.find(name, at)) != std::string::npos) {
        const size_t nameStart = at;
        at = nameStart + name.size();
        // The name must be a whole quoted member name: "name" or, inside an escaped string, \"name\".
        if (nameStart == 0 || text[nameStart - 1] != '"') {
            continue;
        }
        const size_t quote = nameStart - 1;
        const bool escaped = quote > 0 && text[quote - 1] == '\\';
        size_t i = at;
        if (escaped ? text.compare(i, 2, "\\\"") != 0 : (i >= text.size() || text[i] != '"')) {
            continue;
        }
        i = skipSpaces(text, i + (escaped ? 2 : 1));
        if (i >= text.size() || text[i] != ':') {
            continue;
        }
        ValueSpan span;
        if (findValue(text, skipSpaces(text, i + 1), escaped, span)) {
            onMember(escaped ? quote - 1 : quote, span);
            at = span.memberEnd;
        }
    }
}

bool isQueryStart(char c) {
    return c == '?' || c == '&' || c == ';' || isSpace(c);
}

bool endsQueryValue(char c) {
    return c == '&' || c == '#' || c == '"' || c == '\'' || c == ';' || isSpace(c);
}

bool endsQuery(char c) {
    return c == '#' || c == '"' || c == '\'' || isSpace(c);
}

// Where the path segment that starts at begin ends.
size_t segmentEnd(const std::string& text, size_t begin) {
    size_t end = begin;
    while (end < text.size() && text[end] != '/' && text[end] != '?' && !endsQueryValue(text[end])) {
        ++end;
    }
    return end;
}

void maskQueryValues(std::string& text, const std::string& name) {
    const std::string lowerText = lower(text);
    size_t at = 0;
    while ((at = lowerText.find(name, at)) != std::string::npos) {
        const size_t after = at + name.size();
        const bool starts = at == 0 || isQueryStart(text[at - 1]);
        at = after;
        if (!starts || after >= text.size() || text[after] != '=') {
            continue;
        }
        size_t end = after + 1;
        while (end < text.size() && !endsQueryValue(text[end])) {
            ++end;
        }
        maskRange(text, after + 1, end);
        at = end;
    }
}

}  // namespace

bool containsNoCase(const std::string& needle, const std::string& haystack) {
    // Compared in place: the haystack may be a whole answer.
    const auto sameLetter = [](char a, char b) { return lowerAscii(a) == lowerAscii(b); };
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), sameLetter) !=
           haystack.end();
}

bool containsHttpDnsAppId(const std::string& text) {
    const std::string appId = DeploymentSettings::current()->value("httpdns/app_id");
    return !appId.empty() && text.find(appId) != std::string::npos;
}

std::string maskHeaderLine(const std::string& line, bool revealAccessId) {
    const std::string name = headerLineName(line);
    if (name.empty() || name.size() + 1 == line.size()) {
        return line;
    }
    std::string value = line.substr(name.size() + 1);
    const std::string lowerName = lower(name);
    if (containsNoCase(kSessionHeaderName, name)) {
        const size_t visible = value.size() > kVisibleSessionTail ? kVisibleSessionTail : 0;
        maskRange(value, 0, value.size() - visible);
    } else if (lowerName.find("authorization") != std::string::npos) {
        if (containsConfiguredAccessId(value) || containsHttpDnsAppId(value) ||
            !SignKeyPair::maybeJovSigned(value)) {
            value = masked(value);
        } else {
            value = SignKeyPair::getConfuseSignature(value, kMask, revealAccessId);
        }
    } else if (lowerName.find("cookie") != std::string::npos) {
        value = maskCookieValues(value);
    } else if (!isHarmlessHeader(name)) {
        value = masked(value);
    }
    return name + ":" + value;
}

void removePasswordField(std::string& text) {
    // The text is copied once without the members, rather than erased member by member, which would
    // move the rest of a long text once per member.
    std::string kept;
    size_t from = 0;
    bool found = false;
    forEachMember(text, "password", [&](size_t keyStart, const ValueSpan& span) {
        if (!found) {
            kept.reserve(text.size());
            found = true;
        }
        kept.append(text, from, std::max(keyStart, from) - from);
        from = std::max(span.memberEnd, from);
    });
    if (!found) {
        return;
    }
    kept.append(text, from, std::string::npos);
    text.swap(kept);
}

void maskSessionPaths(std::string& text) {
    constexpr std::string_view kSessionPath = "/api/session/";
    const std::string lowerText = lower(text);
    size_t at = 0;
    while ((at = lowerText.find(kSessionPath, at)) != std::string::npos) {
        size_t begin = at + kSessionPath.size();
        for (const char* named : {"redirect/", "exchange/"}) {
            if (lowerText.compare(begin, std::strlen(named), named) == 0) {
                begin += std::strlen(named);
            }
        }
        size_t end = begin;
        while (end < text.size() && text[end] != '/' && !endsQueryValue(text[end]) && text[end] != '?') {
            ++end;
        }
        maskRange(text, begin, end);
        at = end;
    }
}

void maskRedirectPaths(std::string& text) {
    constexpr std::string_view kRedirect = "/api/users/redirect/";
    const std::string lowerText = lower(text);
    size_t at = 0;
    while ((at = lowerText.find(kRedirect, at)) != std::string::npos) {
        const size_t begin = at + kRedirect.size();
        const size_t end = segmentEnd(text, begin);
        maskRange(text, begin, end);
        at = end;
    }
}

void maskSharePaths(std::string& text) {
    constexpr std::string_view kLinks = "/api/v3/links/";
    constexpr std::string_view kPublicInfo = "/public_info";
    const std::string lowerText = lower(text);
    size_t at = 0;
    while ((at = lowerText.find(kLinks, at)) != std::string::npos) {
        const size_t begin = at + kLinks.size();
        const size_t end = segmentEnd(text, begin);
        if (lowerText.compare(end, kPublicInfo.size(), kPublicInfo) == 0) {
            maskRange(text, begin, end);
        }
        at = end;
    }
}

void maskSecretValues(std::string& text) {
    for (const char* name : kSecretNames) {
        forEachMember(text, name,
                      [&text](size_t, const ValueSpan& span) { maskRange(text, span.begin, span.end); });
        maskQueryValues(text, name);
    }
    for (const char* name : kSecretQueryNames) {
        maskQueryValues(text, name);
    }
    maskSessionPaths(text);
    maskRedirectPaths(text);
    maskSharePaths(text);
}

void maskAllQueryValues(std::string& text) {
    size_t at = 0;
    while ((at = text.find('?', at)) != std::string::npos) {
        size_t i = at + 1;
        bool inValue = false;
        for (; i < text.size() && !endsQuery(text[i]); ++i) {
            if (text[i] == '&') {
                inValue = false;
            } else if (inValue) {
                text[i] = kMask;
            } else if (text[i] == '=') {
                inValue = true;
            }
        }
        at = i;
    }
}

namespace {

// The text of the first element called name; "" when there is none.
std::string elementText(const std::string& xml, const std::string& name) {
    const std::string open = "<" + name + ">";
    const size_t begin = xml.find(open);
    if (begin == std::string::npos) {
        return std::string();
    }
    const size_t from = begin + open.size();
    const size_t end = xml.find("</" + name + ">", from);
    return end == std::string::npos ? std::string() : xml.substr(from, end - from);
}

}  // namespace

std::string storeErrorSummary(const std::string& body) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string text = trim(body);
    if (text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
        text = trim(text.substr(kByteOrderMark.size()));
    }
    if (text.empty() || text.front() != '<') {
        return body;
    }
    const std::string code = elementText(text, "Code");
    if (code.empty()) {
        return std::string();
    }
    return "<Error><Code>" + code + "</Code><Message>" + elementText(text, "Message") + "</Message></Error>";
}

std::string maskSecrets(const std::string& text) {
    std::string out = text;
    removePasswordField(out);
    maskSecretValues(out);
    return out;
}

}  // namespace pellora
