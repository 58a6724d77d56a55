/*
 * Decides whether a redirect may be followed by reading the URLs with libcurl's URL API and
 * comparing their schemes and origins. follow parses the request's URL, the current base and the
 * new location, hands all three to allowedStep, and only on success stores the location as the
 * next base. One object therefore has to see the locations of a chain in the order they arrive.
 */
#include "core/transport/RedirectRule.h"

#include <curl/curl.h>

#include <memory>

#include "core/util/TextUtil.h"

namespace pellora {

namespace {

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// A URL's parts as libcurl reads them; the port defaults by scheme.
struct UrlParts {
    std::string scheme;
    std::string host;
    std::string port;
    std::string full;
};

std::string part(CURLU* url, CURLUPart which, unsigned flags) {
    char* text = nullptr;
    // libcurl allocates the text, so it is copied and then released with curl_free. A part the URL
    // lacks comes back as an empty string.
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK || text == nullptr) {
        return std::string();
    }
    std::string out = text;
    curl_free(text);
    return out;
}

// location read relative to base (which may be empty for an absolute location).
bool parseUrl(const std::string& base, const std::string& location, UrlParts& parts) {
    CurlUrl url(curl_url());
    if (!url) {
        return false;
    }
    if (!base.empty() && curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    // On a handle that already holds a URL, a relative location is resolved against it: base path
    // /a/b with location c gives /a/c. With no base, a relative location fails here.
    if (curl_url_set(url.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    parts.scheme = toLowerRange(part(url.get(), CURLUPART_SCHEME, 0), 0, ~0U);
    parts.host = toLowerRange(part(url.get(), CURLUPART_HOST, 0), 0, ~0U);
    // The scheme's default port is filled in, so under https a URL without a port equals one with
    // port 443.
    parts.port = part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    parts.full = part(url.get(), CURLUPART_URL, 0);
    return !parts.scheme.empty() && !parts.host.empty() && !parts.full.empty();
}

bool allowedStep(const UrlParts& request, const UrlParts& from, const UrlParts& to, bool carriesCredentials) {
    if (to.scheme != "https" && to.scheme != "http") {
        return false;
    }
    if (from.scheme == "https" && to.scheme != "https") {
        return false;
    }
    // The origin is compared with the first request, not with the previous step. With credentials
    // even http to https on the same host is refused, because the scheme differs.
    const bool sameOrigin = to.scheme == request.scheme && to.host == request.host && to.port == request.port;
    return sameOrigin || !carriesCredentials;
}

}  // namespace

RedirectRule::RedirectRule(const std::string& requestUrl, bool carriesCredentials)
    : requestUrl_(requestUrl), base_(requestUrl), carriesCredentials_(carriesCredentials) {}

bool RedirectRule::follow(const std::string& location) {
    UrlParts request;
    UrlParts from;
    UrlParts to;
    if (!parseUrl("", requestUrl_, request) || !parseUrl("", base_, from) || !parseUrl(base_, location, to) ||
        !allowedStep(request, from, to, carriesCredentials_)) {
        return false;
    }
    base_ = to.full;
    return true;
}

}  // namespace pellora
