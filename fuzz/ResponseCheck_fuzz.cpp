// A whole answer as libcurl hands it over: header lines, the body in pieces, the result; then the
// answer check every signed request's answer passes. It may only return for a success, and may
// only fail with the kit's own exception.
//
// Input: a first line "<status> [gzip] [partial]" (gzip: the body is sent gzip-compressed; partial:
// the transfer ends with curl code 18), header lines up to an empty line, then the body.

#include "FuzzInput.h"
#include "GzipWriter.h"
#include "core/json/JsonQtDocument.h"
#include "core/transport/HttpResponse.h"
#include "core/transport/NimbException.h"
#include "core/transport/ResponseCheck.h"

#include <cstdlib>
#include <string>

namespace {

constexpr int kCurlPartialFile = 18;

int statusOf(const std::string& line) {
    const long status = std::strtol(line.c_str(), nullptr, 10);
    return status >= 0 && status <= 999 ? static_cast<int>(status) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellora;
    fuzz::FuzzInput input(data, size);
    const std::string first = input.takeLine();
    const int status = statusOf(first);
    const bool gzip = first.find("gzip") != std::string::npos;
    const int curlCode = first.find("partial") != std::string::npos ? kCurlPartialFile : 0;

    HttpResponse response;
    for (std::string line = input.takeLine(); !line.empty() && line != "\r"; line = input.takeLine()) {
        line += '\n';
        response.onHeader(line.data(), line.size());
    }
    std::string body = input.takeRest();
    if (gzip) {
        body = fuzz::gzipCompress(body, 6);
    }
    const std::size_t half = body.size() / 2;
    response.onData(body.data(), half);
    response.onData(body.data() + half, body.size() - half);
    response.finish(curlCode, status);

    JsonQtDocument json;
    try {
        checkResponse(response, json);
        fuzz::require(response.isSuccess(), "only a success passes the answer check");
    } catch (const NimbException&) {
    }
    return 0;
}
