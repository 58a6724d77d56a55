/*
 * Turns the answers of object stores into values the transfers can act on, and writes the XML that
 * completes a multipart upload. The functions keep no state and build on a few helpers: header
 * values come from findAnswerHeader, decimal numbers from parseCount and hashes from lowerHex.
 * Optional pieces that are missing or malformed come back as nullopt or "", while readUploadId and
 * throwIfErrorDocument throw, because their callers cannot go on.
 */
#include "transfer/StoreAnswers.h"

#include <QXmlStreamReader>

#include <cctype>

#include "core/transport/NimbException.h"
#include "core/util/TextUtil.h"

namespace pellora {

namespace {

bool isStatusLine(const std::string& line) {
    return startsWith(line, "HTTP/");
}

std::string xmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Each character is handled once, so the ampersand of a replacement is not escaped again.
        // Quotes stay as they are, which is valid in element text.
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A decimal number that fits a long long; nullopt for anything else (signs included).
std::optional<long long> parseCount(const std::string& text) {
    // At most 18 digits: the largest such number, 999999999999999999, is below the long long
    // maximum of about 9.22e18, so the loop cannot overflow. Longer texts are refused, even if
    // leading zeros make them long.
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<std::string> findAnswerHeader(const std::vector<std::string>& headerLines,
                                            const std::string& name) {
    size_t start = 0;
    // The lines can hold several answers, for instance a redirect before the final one. For
    // "HTTP/1.1 302", "ETag: a", "HTTP/1.1 200", "ETag: b" start becomes 3 and the tag found is b.
    // Without a status line the search covers all lines.
    for (size_t i = 0; i < headerLines.size(); ++i) {
        if (isStatusLine(headerLines[i])) {
            start = i + 1;
        }
    }
    for (size_t i = start; i < headerLines.size(); ++i) {
        const std::string& line = headerLines[i];
        const size_t colon = line.find(':');
        // The first colon has to sit right after a name of the wanted length: for "ETag" that is
        // index 4, so "ETag-X: 1" with its colon at 6 is passed over. This also keeps the
        // comparison within the line.
        if (colon == std::string::npos || colon != name.size() ||
            !equalsNoCaseN(line.data(), name.data(), static_cast<unsigned>(name.size()))) {
            continue;
        }
        return trim(line.substr(colon + 1));
    }
    return std::nullopt;
}

std::string unquoteEtag(const std::string& value) {
    std::string tag = trim(value);
    if (startsWith(tag, "W/")) {
        tag.erase(0, 2);
    }
    // The length test keeps a lone quote, which is both front and back, from being taken for a
    // pair. W/"abc" and "abc" both give abc.
    if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"') {
        return tag.substr(1, tag.size() - 2);
    }
    return tag;
}

namespace {

// An object encrypted with a KMS key or with the customer's own key has an ETag that is no MD5 of
// its content, although it may look like one.
bool isEncryptedObject(const std::vector<std::string>& headerLines) {
    // The header's presence decides; its value is not looked at.
    if (findAnswerHeader(headerLines, "x-amz-server-side-encryption-customer-algorithm")) {
        return true;
    }
    const auto encryption = findAnswerHeader(headerLines, "x-amz-server-side-encryption");
    // Other values, such as AES256, leave the ETag to be read as an MD5.
    return encryption && (equalsNoCase(*encryption, "aws:kms") || equalsNoCase(*encryption, "aws:kms:dsse"));
}

}  // namespace

std::string md5Etag(const std::vector<std::string>& headerLines) {
    if (isEncryptedObject(headerLines)) {
        return std::string();
    }
    const auto etag = findAnswerHeader(headerLines, "ETag");
    // A multipart tag, with its hyphen and part count, is not 32 hex digits and so gives "".
    return etag ? readMd5Hex(unquoteEtag(*etag)).value_or(std::string()) : std::string();
}

std::optional<long long> announcedLength(const std::vector<std::string>& headerLines) {
    const auto value = findAnswerHeader(headerLines, "Content-Length");
    // "0" is a valid announcement of an empty body and differs from nullopt.
    return value ? parseCount(*value) : std::nullopt;
}

std::string readUploadId(const std::string& xml) {
    // fromRawData does not copy, so xml must stay alive and unchanged while the reader is in use.
    QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), static_cast<qsizetype>(xml.size())));
    // A reader that met an error is at its end.
    while (!reader.atEnd()) {
        reader.readNext();
        // name() is the local name, so a namespace on the document makes no difference.
        if (reader.isStartElement() && reader.name() == QLatin1String("UploadId")) {
            const QString id = reader.readElementText().trimmed();
            // readElementText reports an error when the element has children. That or an empty id
            // ends the search; a later UploadId is not tried.
            if (reader.hasError() || id.isEmpty()) {
                break;
            }
            return id.toStdString();
        }
    }
    throw NimbException("initMutiPartUpload: no UploadId in the answer");
}

std::string completeMultipartXml(const std::vector<std::string>& etags) {
    std::string xml = "<CompleteMultipartUpload>";
    for (size_t i = 0; i < etags.size(); ++i) {
        // Part numbers start at 1, so etags[0] belongs to part 1. The tags come in without quotes
        // and get them back here.
        xml += "<Part><PartNumber>" + toString(static_cast<unsigned long long>(i + 1)) +
               "</PartNumber><ETag>\"" + xmlEscaped(etags[i]) + "\"</ETag></Part>";
    }
    xml += "</CompleteMultipartUpload>";
    return xml;
}

void throwIfErrorDocument(const std::string& xml, int status, const Request& request) {
    QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), static_cast<qsizetype>(xml.size())));
    // An empty body or one that is not XML has no start element and passes as no error.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("Error")) {
        return;
    }
    std::string code;
    // Looks at the direct children of Error only; skipCurrentElement steps over whatever the
    // others contain. Without a Code the exception is still thrown, with an empty code.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Code")) {
            code = reader.readElementText().toStdString();
            break;
        }
        reader.skipCurrentElement();
    }
    const SentCredentials sent = SentCredentials::of(request);
    throw NimbXmlException(shownStoreAnswer(code, sent), shownStoreAnswer(xml, sent), status);
}

std::optional<ContentRange> parseContentRange(const std::string& value) {
    const std::string text = trim(value);
    // Example: "bytes 0-99/200" leaves "0-99/200", cut at the slash into range "0-99" and total
    // 200, then at the dash into first 0 and last 99.
    if (!equalsNoCaseAt(text, 0, "bytes ")) {
        return std::nullopt;
    }
    const std::string spec = trim(text.substr(6));
    const size_t slash = spec.find('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    const std::string range = spec.substr(0, slash);
    const std::string total = spec.substr(slash + 1);
    ContentRange result;
    if (total != "*") {
        const auto parsed = parseCount(total);
        if (!parsed) {
            return std::nullopt;
        }
        result.total = *parsed;
    }
    if (range == "*") {
        return result.total >= 0 ? std::optional<ContentRange>(result) : std::nullopt;
    }
    const size_t dash = range.find('-');
    if (dash == std::string::npos) {
        return std::nullopt;
    }
    const auto first = parseCount(range.substr(0, dash));
    const auto last = parseCount(range.substr(dash + 1));
    // last is inclusive, so with a total of 200 the range 0-199 is accepted and 0-200 is not.
    if (!first || !last || *last < *first || (result.total >= 0 && *last >= result.total)) {
        return std::nullopt;
    }
    result.first = *first;
    result.last = *last;
    return result;
}

bool isDefinitiveRefusal(const NimbException& error) {
    const int status = error.getCode();
    return status >= 400 && status <= 499 && status != 408 && status != 429;
}

namespace {

std::optional<std::string> lowerHex(const std::string& text, size_t digits) {
    // With the length settled first, the loop only has to prove that each character is a hex
    // digit; one that is not rejects the whole text.
    if (text.size() != digits) {
        return std::nullopt;
    }
    std::string out = text;
    for (char& c : out) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

std::optional<std::string> sha1FileName(const std::string& sha1) {
    return lowerHex(sha1, 40);
}

std::optional<std::string> readMd5Hex(const std::string& text) {
    return lowerHex(text, 32);
}

}  // namespace pellora
