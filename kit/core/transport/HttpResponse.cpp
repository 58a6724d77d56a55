/*
 * Collects one exchange as libcurl delivers it. onHeader stores each line, and a status line
 * starts a new answer, dropping the body and encoding noted for the one before. onData then routes
 * body bytes by that answer's status: 2xx bytes of a file or sink response go out, the rest stay
 * in body_ under the memory limit. A return shorter than the piece makes libcurl end the transfer.
 * finish comes last, storing the results and inflating a gzip body.
 */
#include "core/transport/HttpResponse.h"

#include "core/transport/BodySink.h"
#include "core/transport/RedirectRule.h"
#include "core/util/FileUtil.h"
#include "core/util/Gzip.h"
#include "core/util/HeaderNames.h"
#include "core/util/StdioFile.h"
#include "core/util/TextUtil.h"

#include <cstring>

namespace pellora {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isStatusLine(const char* line, size_t n) {
    return n >= 5 && std::memcmp(line, "HTTP/", 5) == 0;
}

// The status of a line "HTTP/x yyy reason"; 0 when it has none.
int parseStatus(const char* line, size_t n) {
    // The caller has matched the five characters "HTTP/". In "HTTP/1.1 206 Partial" the version is
    // skipped, then 206 is read; fewer than three digits give 0.
    size_t i = 5;
    while (i < n && !isBlank(line[i])) {
        ++i;
    }
    while (i < n && isBlank(line[i])) {
        ++i;
    }
    int status = 0;
    int digits = 0;
    for (; i < n && digits < 3 && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
        status = status * 10 + (line[i] - '0');
    }
    return digits == 3 ? status : 0;
}

}  // namespace

HttpResponse::HttpResponse() = default;

HttpResponse::HttpResponse(const std::string& path)
    : writesToFile_(true), bodyFile_(std::make_unique<StdioFile>(path)) {
    bodyFile_->open(kFileModeAppend);
}

// The sink is not owned. Setting writesToFile_ gives it the file rule: only 2xx bodies reach it,
// others stay in memory.
HttpResponse::HttpResponse(IBodySink* sink) : writesToFile_(true), sink_(sink) {}

// Defined here because the header only forward-declares StdioFile, and destroying its unique_ptr
// needs the complete type.
HttpResponse::~HttpResponse() = default;
HttpResponse::HttpResponse(HttpResponse&&) noexcept = default;
HttpResponse& HttpResponse::operator=(HttpResponse&&) noexcept = default;

size_t HttpResponse::onData(const char* data, size_t n) {
    // The status line has been seen before the first body byte: only a 2xx body belongs in the file.
    const bool toFile = writesToFile_ && answerStatus_ >= 200 && answerStatus_ <= 299;
    if (toFile && sink_ != nullptr) {
        return toSink(data, n);
    }
    if (!toFile) {
        // Comparing with the room left avoids overflow in a sum. With a limit of 10 and 8 bytes
        // held, a piece of 3 is refused and the 8 are dropped too.
        if (n > memoryLimit_ - body_.size()) {
            exceedsMemoryLimit_ = true;
            body_.clear();
            return 0;
        }
        body_.append(data, n);
        return n;
    }
    if (!bodyFile_) {
        return 0;
    }
    const int written = writeWithRetry(*bodyFile_, data, static_cast<int>(n));
    return written > 0 ? static_cast<size_t>(written) : 0;
}

size_t HttpResponse::onHeader(const char* data, size_t n) {
    if (headers_.empty()) {
        // Room for a usual answer's lines at once.
        headers_.reserve(16);
    }
    // Stored before the status check, since startAnswer takes the last stored line as the start of
    // its answer.
    headers_.emplace_back(data, n);
    if (isStatusLine(data, n)) {
        startAnswer(data, n);
    } else if (refusesRedirect(data, n)) {
        redirectRefused_ = true;
        return 0;
    } else if (!gzipDecided_) {
        // The first Content-Encoding line of an answer decides; -1 means another header, so the
        // search goes on.
        const int match = matchHeader(data, n, "Content-Encoding", "gzip");
        if (match >= 0) {
            gzipDecided_ = true;
            gzip_ = match == 0;
        }
    }
    return n;
}

size_t HttpResponse::toSink(const char* data, size_t n) {
    if (!sinkBegun_) {
        sinkBegun_ = true;
        // Only the current answer's lines are passed on: after a redirect answer of 4 lines, the
        // copy starts at index 4.
        const std::vector<std::string> answerHeaders(
            headers_.begin() + static_cast<long>(answerHeadersStart_), headers_.end());
        if (!sink_->begin(answerStatus_, answerHeaders)) {
            return 0;
        }
    }
    return sink_->write(data, n);
}

void HttpResponse::startAnswer(const char* line, size_t n) {
    // A new answer in the same exchange (after an interim answer or a followed redirect): what came
    // before it is no part of the result.
    answerStatus_ = parseStatus(line, n);
    answerHeadersStart_ = headers_.size() - 1;
    sinkBegun_ = false;
    discardBody();
}

bool HttpResponse::refusesRedirect(const char* line, size_t n) {
    const bool redirect = answerStatus_ >= 300 && answerStatus_ <= 399 && answerStatus_ != 304;
    if (redirectRule_ == nullptr || !redirect) {
        return false;
    }
    const std::string text = trim(std::string(line, n));
    const std::string name = headerLineName(text);
    // The rule is asked only for a Location line; the + 1 steps over the colon.
    return equalsNoCase(name, "Location") && !redirectRule_->follow(trim(text.substr(name.size() + 1)));
}

void HttpResponse::discardBody() {
    body_.clear();
    gzipDecided_ = false;
    gzip_ = false;
}

void HttpResponse::finish(int curlCode, int status) {
    curlCode_ = curlCode;
    status_ = status;
    if (isGzip()) {
        std::string inflated;
        if (gunzip(body_, memoryLimit_, inflated) == GunzipResult::kTooLarge) {
            exceedsMemoryLimit_ = true;
        }
        body_ = std::move(inflated);
    }
    // A redirect is followed next on the same response; its answer still goes to the file.
    const bool followsRedirect = curlCode == 0 && (status == 301 || status == 302);
    // After a 301 or 302 the file stays open, so the next exchange on this response can append to
    // it.
    if (bodyFile_ && !followsRedirect) {
        bodyFile_->close();
        bodyFile_.reset();
    }
}

// For "Content-Encoding: gzip" and value "gzip" the result is 0, for "Content-Encoding: br" it is
// 1. Lengths are checked before each comparison, so the line needs no ending NUL.
int HttpResponse::matchHeader(const char* line, size_t length, const char* name, const char* value) {
    size_t i = 0;
    while (i < length && isBlank(line[i])) {
        ++i;
    }
    const size_t nameLength = std::strlen(name);
    if (length - i < nameLength || !equalsNoCaseN(line + i, name, static_cast<unsigned>(nameLength))) {
        return -1;
    }
    i += nameLength;
    while (i < length && line[i] == ':') {
        ++i;
    }
    while (i < length && isBlank(line[i])) {
        ++i;
    }
    const size_t valueLength = std::strlen(value);
    if (length - i >= valueLength && equalsNoCaseN(line + i, value, static_cast<unsigned>(valueLength))) {
        return 0;
    }
    return 1;
}

}  // namespace pellora
