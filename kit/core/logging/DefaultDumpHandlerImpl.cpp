#include "core/logging/DefaultDumpHandlerImpl.h"

#include <memory>
#include <string>
#include <vector>

#include "core/logging/DumpMasking.h"
#include "core/logging/LoggedText.h"
#include "core/logging/TaskLog.h"
#include "core/util/Constants.h"
#include "core/util/TextUtil.h"

namespace pellora {

namespace {

std::string joinHeaderLines(const std::vector<std::string>& lines, bool revealAccessId, bool trimLines) {
    std::string joined;
    bool first = true;
    for (const std::string& raw : lines) {
        const std::string line = trimLines ? trim(raw) : raw;
        if (trimLines && line.empty()) {
            continue;
        }
        if (!first) {
            joined += kNewLine;
        }
        joined += maskHeaderLine(line, revealAccessId);
        first = false;
    }
    return joined;
}

void section(std::vector<std::string>& lines, const char* title, std::string&& text) {
    lines.emplace_back();
    lines.emplace_back(title);
    lines.push_back(std::move(text));
    lines.emplace_back("}-");
}

// An object store's exchange: a signed URL shows only its parameter names (in the URL, in the
// request line among the sent headers and in libcurl's own report), no text shows a credential the
// exchange sent, and the answer is shown as a failure hands it on (shownStoreAnswer), since stores
// echo what was signed. Done first, so that a dump kept for later holds no more than it shows.
void maskStoreExchange(ReqResDumper::Exchange& exchange) {
    const SentCredentials& sent = exchange.credentials;
    const auto mask = [&sent](std::string& text) {
        sent.maskIn(text);
        maskAllQueryValues(text);
    };
    mask(exchange.url);
    for (std::string& line : exchange.sentHeaders) {
        mask(line);
    }
    mask(exchange.curlReport);
    if (!exchange.info.uploadLimited) {
        sent.maskIn(exchange.requestBody);
    }
    for (std::string& line : exchange.responseHeaders) {
        sent.maskIn(line);
    }
    exchange.responseBody = shownStoreAnswer(exchange.responseBody, sent);
}

// The dump's lines: a short form for a success, everything for a failure.
void writeExchange(const ReqResDumper::Exchange& exchange, std::vector<std::string>& lines) {
    const RequestInfo& request = exchange.info;
    const bool failed = !exchange.success;
    const bool revealAccessId = failed && !request.uploadLimited && !request.downloadLimited &&
                                containsNoCase("InvalidAccessId", exchange.responseBody);

    lines.push_back("-->req, " + (request.tag.empty() ? std::string() : "from[" + request.tag + "], ") +
                    "begin(" + request.start.toString() + ")");
    if (failed) {
        lines.emplace_back("-FAIL-");
        lines.push_back("retry times:" + toString(request.retryCount));
        if (!exchange.curlReport.empty()) {
            lines.emplace_back("debug_info:-{");
            lines.push_back(maskSecrets(trim(exchange.curlReport)));
            lines.emplace_back("}-");
            lines.emplace_back();
        }
    } else {
        lines.emplace_back("-SUCCESS-");
    }
    lines.push_back("url:" + maskSecrets(exchange.url));
    lines.push_back("method: " + exchange.methodName);
    lines.push_back("remote:" + exchange.address.primaryIp + ":" + toString(exchange.address.primaryPort));
    lines.push_back("local:" + exchange.address.localIp + ":" + toString(exchange.address.localPort));
    if (failed) {
        if (!exchange.sentHeaders.empty()) {
            section(lines, "headers:-{",
                    maskSecrets(joinHeaderLines(exchange.sentHeaders, revealAccessId, false)));
        }
        if (!request.uploadLimited && !exchange.requestBody.empty()) {
            section(lines, "body:-{", maskSecrets(exchange.requestBody));
        }
    }
    lines.emplace_back();
    lines.emplace_back("res:-{");
    lines.push_back("httpCode:" + toString(exchange.status));
    if (failed) {
        lines.push_back("curlCode:" + toString(exchange.curlCode));
        const std::string headers = joinHeaderLines(exchange.responseHeaders, revealAccessId, true);
        if (!headers.empty()) {
            section(lines, "res_headers:-{", maskSecrets(headers));
        }
        if (!request.downloadLimited && !isEmptyText(exchange.responseBody, true)) {
            section(lines, "res_body:-{", loggedText(trim(exchange.responseBody)));
        }
    }
    lines.emplace_back("}-");
    lines.push_back("<--req, end(" + request.end.toString() +
                    "), time:" + request.start.elapsedTo(request.end) + "ms");
    lines.emplace_back();
}

// A dump whose lines are made only if its task's block is written.
class DeferredExchange : public DeferredLogLines {
public:
    explicit DeferredExchange(ReqResDumper::Exchange&& exchange) : exchange_(std::move(exchange)) {}
    void appendTo(std::vector<std::string>& lines) const override { writeExchange(exchange_, lines); }

private:
    ReqResDumper::Exchange exchange_;
};

}  // namespace

bool DefaultDumpHandlerImpl::wantsDetails(bool success) const {
    return !success;
}

void DefaultDumpHandlerImpl::dump(const ReqResDumper::Exchange& exchange) {
    dumpOwned(ReqResDumper::Exchange(exchange));
}

void DefaultDumpHandlerImpl::dumpOwned(ReqResDumper::Exchange&& exchange) {
    if (exchange.info.secretQuery) {
        maskStoreExchange(exchange);
    }
    const int level = exchange.success ? kLogInfo : kLogFailure;
    if (logLevelIsWritten(level)) {
        std::vector<std::string> lines;
        writeExchange(exchange, lines);
        for (std::string& line : lines) {
            logLine(std::move(line), level);
        }
    } else {
        // Written only if the task fails later or the threshold drops meanwhile; a success's short
        // form needs no secrets masked beyond its URL, so making it later shows the same lines.
        logDeferred(std::make_unique<DeferredExchange>(std::move(exchange)), level);
    }
    flushLogIfNoTask();
}

void installDefaultDumpHandler() {
    setDumpHandler(std::make_shared<DefaultDumpHandlerImpl>());
}

}  // namespace pellora
