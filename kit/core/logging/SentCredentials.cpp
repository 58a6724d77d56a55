#include "core/logging/SentCredentials.h"

#include <QByteArray>

#include <algorithm>

#include "core/crypto/Hex.h"
#include "core/transport/Request.h"
#include "core/util/HeaderNames.h"
#include "core/util/TextUtil.h"

namespace pellora {

namespace {

constexpr char kMask = '#';

// "%XX" becomes its byte; anything else stays as it is.
std::string percentDecoded(const std::string& text) {
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

// "46 51 6f": each byte in lower-case hex, separated by blanks.
std::string hexBytes(const std::string& text) {
    const std::string hex = toHex(text);
    std::string out;
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < hex.size(); i += 2) {
        if (i > 0) {
            out += ' ';
        }
        out.append(hex, i, 2);
    }
    return out;
}

// The values of the URL's query, as they stand in it.
std::vector<std::string> queryValues(const std::string& url) {
    std::vector<std::string> values;
    const size_t question = url.find('?');
    if (question == std::string::npos) {
        return values;
    }
    const size_t end = std::min(url.find('#', question), url.size());
    size_t at = question + 1;
    while (at < end) {
        size_t next = url.find('&', at);
        if (next == std::string::npos || next > end) {
            next = end;
        }
        const size_t equals = url.find('=', at);
        if (equals != std::string::npos && equals < next) {
            values.push_back(url.substr(equals + 1, next - equals - 1));
        }
        at = next + 1;
    }
    return values;
}

std::vector<std::string> headerLinesOf(const CurlTransfer& transfer) {
    std::vector<std::string> lines;
    transfer.getHeaders().any([&lines](const char* line) {
        lines.emplace_back(line);
        return false;
    });
    return lines;
}

}  // namespace

SentCredentials::SentCredentials(const std::string& url, const std::vector<std::string>& headerLines) {
    for (const std::string& line : headerLines) {
        const std::string name = headerLineName(line);
        if (!name.empty() && !isHarmlessHeader(name)) {
            addHeaderValue(trim(line.substr(name.size() + 1)));
        }
    }
    for (const std::string& value : queryValues(url)) {
        addValue(value);
        addValue(percentDecoded(value));
    }
    // Longest first: a whole value is found before the pieces it holds.
    std::sort(forms_.begin(), forms_.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

SentCredentials SentCredentials::of(const Request& request) {
    return SentCredentials(request.getUrl(), headerLinesOf(request.getTransfer()));
}

void SentCredentials::addHeaderValue(const std::string& value) {
    addValue(value);
    // "SCHEME id:signature": a store may quote the key id or the signature alone.
    const size_t blank = value.find(' ');
    if (blank == std::string::npos) {
        return;
    }
    const std::string parameters = trim(value.substr(blank + 1));
    addValue(parameters);
    std::vector<std::string> pieces;
    splitString(parameters, ':', pieces);
    for (const std::string& piece : pieces) {
        addValue(piece);
    }
}

void SentCredentials::addValue(const std::string& value) {
    if (value.size() < kShortest) {
        return;
    }
    addForm(value);
    addForm(hexBytes(value));
}

void SentCredentials::addForm(const std::string& form) {
    if (std::find(forms_.begin(), forms_.end(), form) != forms_.end()) {
        return;
    }
    forms_.push_back(form);
    longest_ = std::max(longest_, form.size());
}

void SentCredentials::maskIn(std::string& text) const {
    if (forms_.empty()) {
        return;
    }
    // Found in the text as it came, so that masking one occurrence hides no part of another.
    const std::string original = text;
    for (const std::string& form : forms_) {
        for (size_t at = original.find(form); at != std::string::npos; at = original.find(form, at + 1)) {
            std::fill(text.begin() + static_cast<std::ptrdiff_t>(at),
                      text.begin() + static_cast<std::ptrdiff_t>(at + form.size()), kMask);
        }
    }
}

}  // namespace pellora
