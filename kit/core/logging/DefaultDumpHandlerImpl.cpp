#include "core/logging/DefaultDumpHandlerImpl.h"

#include <memory>
#include <string>
#include <vector>

#include "core/logging/DumpMasking.h"
#include "core/logging/TaskLog.h"
#include "core/util/Constants.h"
#include "core/util/TextUtil.h"

namespace pellora {

namespace {

void info(const std::string& line) {
    logLine(line, kLogInfo);
}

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

void section(const char* title, const std::string& text) {
    info("");
    info(title);
    info(text);
    info("}-");
}

// An object store's exchange: a signed URL shows only its parameter names (in the URL, in the
// request line among the sent headers and in libcurl's own report), and an error answer only its
// code and message, since stores echo what was signed.
ReqResDumper::Exchange withStoreSecretsMasked(const ReqResDumper::Exchange& exchange) {
    ReqResDumper::Exchange out = exchange;
    maskAllQueryValues(out.url);
    for (std::string& line : out.sentHeaders) {
        maskAllQueryValues(line);
    }
    maskAllQueryValues(out.curlReport);
    out.responseBody = storeErrorSummary(out.responseBody);
    return out;
}

void writeExchange(const ReqResDumper::Exchange& exchange) {
    const RequestInfo& request = exchange.info;
    const bool failed = !exchange.success;
    const bool revealAccessId = failed && !request.uploadLimited && !request.downloadLimited &&
                                containsNoCase("InvalidAccessId", exchange.responseBody);

    info("-->req, " + (request.tag.empty() ? std::string() : "from[" + request.tag + "], ") + "begin(" +
         request.start.toString() + ")");
    if (failed) {
        logLine("-FAIL-", kLogFailure);
        info("retry times:" + toString(request.retryCount));
        if (!exchange.curlReport.empty()) {
            info("debug_info:-{");
            info(maskSecrets(trim(exchange.curlReport)));
            info("}-");
            info("");
        }
    } else {
        info("-SUCCESS-");
    }
    info("url:" + maskSecrets(exchange.url));
    info("method: " + exchange.methodName);
    info("remote:" + exchange.address.primaryIp + ":" + toString(exchange.address.primaryPort));
    info("local:" + exchange.address.localIp + ":" + toString(exchange.address.localPort));
    if (failed) {
        if (!exchange.sentHeaders.empty()) {
            section("headers:-{", maskSecrets(joinHeaderLines(exchange.sentHeaders, revealAccessId, false)));
        }
        if (!request.uploadLimited && !exchange.requestBody.empty()) {
            section("body:-{", maskSecrets(exchange.requestBody));
        }
    }
    info("");
    info("res:-{");
    info("httpCode:" + toString(exchange.status));
    if (failed) {
        info("curlCode:" + toString(exchange.curlCode));
        const std::string headers = joinHeaderLines(exchange.responseHeaders, revealAccessId, true);
        if (!headers.empty()) {
            section("res_headers:-{", maskSecrets(headers));
        }
        if (!request.downloadLimited && !isEmptyText(exchange.responseBody, true)) {
            section("res_body:-{", maskSecrets(trim(exchange.responseBody)));
        }
    }
    info("}-");
    info("<--req, end(" + request.end.toString() + "), time:" + request.start.elapsedTo(request.end) + "ms");
    info("");
    flushLogIfNoTask();
}

}  // namespace

void DefaultDumpHandlerImpl::dump(const ReqResDumper::Exchange& exchange) {
    if (exchange.info.secretQuery) {
        writeExchange(withStoreSecretsMasked(exchange));
    } else {
        writeExchange(exchange);
    }
}

void installDefaultDumpHandler() {
    setDumpHandler(std::make_shared<DefaultDumpHandlerImpl>());
}

}  // namespace pellora
