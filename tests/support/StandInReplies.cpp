#include "support/StandInReplies.h"

#include <openssl/rand.h>

#include <QJsonDocument>
#include <QJsonValue>
#include <algorithm>
#include <stdexcept>

namespace pellora::test::replies {

namespace {

// The -1 for anything but a hex digit lets percentDecode test both digits before it combines them.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "%2F" becomes 2 * 16 + 15 = 47, a '/'. A '%' without two hex digits after it is copied as it
// stands, and so is '+', which does not turn into a space.
std::string percentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool escape = text[i] == '%' && i + 2 < text.size();
        if (escape && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

StandInAnswer object(const QJsonObject& object, int status) {
    return StandInAnswer::json(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(), status);
}

StandInAnswer failure(int status, const std::string& result, const std::string& message) {
    return object(QJsonObject{{"result", qt(result)}, {"msg", qt(message)}}, status);
}

StandInAnswer ok() {
    return object(QJsonObject{{"result", "ok"}});
}

StandInAnswer missing(const std::string& what) {
    return failure(400, "InvalidArgument", what + " is missing");
}

StandInAnswer invalidSession() {
    return failure(401, "InvalidSession", "session is not valid");
}

bool bodyObject(const RecordedRequest& request, QJsonObject& out) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return false;
    }
    out = document.object();
    return true;
}

bool stringMember(const QJsonObject& object, const char* name, std::string& out) {
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isString()) {
        return false;
    }
    out = value.toString().toStdString();
    return true;
}

// The first pair with the name wins, and names are compared as sent, without decoding. A pair
// without '=' counts as present with an empty value: "a=1&b" yields "" for b.
bool queryPair(const RecordedRequest& request, const std::string& name, std::string& value) {
    const std::string query = request.query();
    size_t start = 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (pair.substr(0, equals) == name) {
            value = equals == std::string::npos ? std::string() : percentDecode(pair.substr(equals + 1));
            return true;
        }
        start = end + 1;
    }
    return false;
}

// For "/a/b" and index 1 the first round takes "a" and moves start to 3, the second returns "b".
// The <= in the loop lets a trailing '/' yield a last, empty segment.
std::string pathSegment(const RecordedRequest& request, std::size_t index) {
    const std::string path = request.path();
    std::size_t start = 1;
    for (std::size_t i = 0; start <= path.size(); ++i) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (i == index) {
            return path.substr(start, end - start);
        }
        start = end + 1;
    }
    return std::string();
}

// The value is returned undecoded and may itself contain '=', since only the first one splits the
// pair. Pieces without '=' are skipped.
bool cookieValue(const RecordedRequest& request, const std::string& name, std::string& value) {
    for (const std::string& header : request.headerValues("cookie")) {
        size_t start = 0;
        while (start < header.size()) {
            size_t end = header.find(';', start);
            if (end == std::string::npos) {
                end = header.size();
            }
            std::string pair = header.substr(start, end - start);
            // The blank after each ';' must go before names are compared. A piece of blanks only
            // is emptied, because find_first_not_of then gives npos.
            pair.erase(0, pair.find_first_not_of(' '));
            const size_t equals = pair.find('=');
            if (equals != std::string::npos && pair.substr(0, equals) == name) {
                value = pair.substr(equals + 1);
                return true;
            }
            start = end + 1;
        }
    }
    return false;
}

// The result is twice as long as the byte count. It throws when OpenSSL has no random bytes, so a
// predictable value is never handed out.
std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&raw[0]), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("stand-in: no random bytes");
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    // Unsigned is needed here: with a signed char, a byte from 0x80 up would shift to a negative
    // index into the digits.
    for (unsigned char c : raw) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0x0F];
    }
    return hex;
}

}  // namespace pellora::test::replies
