/*
 * Gathers the parts of a service request and turns them into one signed Request. Path and query go
 * to the URL builder, JSON members to the body text and cookies to a map, and these reach the
 * request only in build, while headers are written to it at once. The build step sets cookies and
 * URL, lets the key pair add its signing headers, and chooses the HTTP operation last. It then
 * gives the request away, so one builder serves for one request.
 */
#include "core/sign/SignReqBuilder.h"

#include <utility>

#include "core/json/JsonQtValue.h"
#include "core/sign/SignCommon.h"
#include "core/transport/Request.h"
#include "core/transport/RequestBody.h"
#include "core/transport/ThrowUnless.h"
#include "core/util/TextUtil.h"
#include "core/util/UrlUtil.h"

namespace pellora {

namespace {

constexpr char kRequestTag[] = "SignReqBuilder::SignReqBuilder";

}  // namespace

SignReqBuilder::SignReqBuilder(const std::string& server, const SignKeyPair& keyPair, int methodCode)
    : request_(std::make_unique<Request>(kRequestTag)), keyPair_(keyPair), methodCode_(methodCode) {
    url_.base = server;
    request_->addHeader("Accept-Encoding", "gzip");
    // The service's name stays in this header even when an attempt replaces the URL's host by an
    // address. A URL without a dotted host name gets no such header: an empty one would make
    // libcurl drop the Host line altogether.
    const std::string host = getUrlHost(server);
    if (!host.empty()) {
        request_->addHeader("host", host);
    }
}

SignReqBuilder::~SignReqBuilder() = default;

Request& SignReqBuilder::request() {
    // A second build or a late addHeader ends here, because build moved the pointer out. The path,
    // query, JSON and cookie setters do not pass through this check.
    throwUnless(request_ != nullptr, "request already built");
    return *request_;
}

// Both branches end in the virtual overload, so a subclass that overrides it also handles requests
// made from the collected members.
std::unique_ptr<Request> SignReqBuilder::build() {
    if (body_.empty()) {
        return build(emptyRequestBody);
    }
    return build(RequestBody::fromJsonText(body_.text()));
}

std::unique_ptr<Request> SignReqBuilder::build(const RequestBody& body) {
    Request& target = request();
    std::string cookie;
    // The map yields the cookies sorted by name, whatever order they were added in: b=2 followed
    // by a=1 becomes "a=1;b=2;". Without cookies the value is empty.
    for (const auto& [name, value] : cookies_) {
        cookie += name + "=" + value + ";";
    }
    target.addHeader("cookie", cookie);
    target.setUrl(url_.toString());
    // Signing takes path and query from the same builder that just produced the URL, so they
    // agree. Pieces must therefore be appended before build.
    keyPair_.sign(target, body, url_.pathAndQuery());
    switch (methodCode_) {
        case kGet:
            target.setGet();
            break;
        case kPut:
            target.setPut(body);
            break;
        case kPost:
            target.setPost(body);
            break;
        case kDelete:
            target.setDelete(body);
            break;
        // A code outside the enum chooses no operation here, and the request keeps the one it
        // already had.
        default:
            break;
    }
    // Leaves request_ null, which is the state request() tests for.
    return std::move(request_);
}

SignReqBuilder& SignReqBuilder::appendPath(const std::string& piece) {
    url_.appendPath(piece);
    return *this;
}

SignReqBuilder& SignReqBuilder::appendPath(long long number) {
    url_.appendPath(number);
    return *this;
}

SignReqBuilder& SignReqBuilder::appendPath(const char* piece) {
    url_.appendPath(piece);
    return *this;
}

SignReqBuilder& SignReqBuilder::addQuery(const std::string& name, long value) {
    url_.addQuery(name, value);
    return *this;
}

SignReqBuilder& SignReqBuilder::addQuery(const std::string& name, int value) {
    url_.addQuery(name, value);
    return *this;
}

SignReqBuilder& SignReqBuilder::addQuery(const std::string& name, bool value) {
    url_.addQuery(name, value);
    return *this;
}

SignReqBuilder& SignReqBuilder::addQuery(const std::string& name, long long value) {
    url_.addQuery(name, value);
    return *this;
}

SignReqBuilder& SignReqBuilder::addQuery(const std::string& name, const long long* value) {
    // The pointer separates "no value" from zero: a pointer to 0 still adds the parameter, and
    // null adds nothing.
    if (value != nullptr) {
        url_.addQuery(name, *value);
    }
    return *this;
}

// A string literal selects this overload, not the std::string one, so its text must already be fit
// for a URL. "a b" passed as a literal keeps its space, while the same text in a std::string goes
// through urlEncode.
SignReqBuilder& SignReqBuilder::addQuery(const std::string& name, const char* value) {
    if (value != nullptr) {
        url_.addQuery(name, value);
    }
    return *this;
}

SignReqBuilder& SignReqBuilder::addQuery(const std::string& name, const std::string& value) {
    if (!value.empty()) {
        url_.addQuery(name, urlEncode(value));
    }
    return *this;
}

SignReqBuilder& SignReqBuilder::addJson(const std::string& name, bool value) {
    body_.addBool(name.c_str(), value);
    return *this;
}

SignReqBuilder& SignReqBuilder::addJson(const std::string& name, const char* value) {
    // Only null is skipped. An empty C text is still passed to the body, whereas the std::string
    // overload drops an empty value.
    if (value != nullptr) {
        body_.addText(name.c_str(), value);
    }
    return *this;
}

SignReqBuilder& SignReqBuilder::addJson(const std::string& name, int value) {
    body_.addNumber(name.c_str(), value);
    return *this;
}

SignReqBuilder& SignReqBuilder::addJson(const std::string& name, long long value) {
    body_.addNumber(name.c_str(), value);
    return *this;
}

SignReqBuilder& SignReqBuilder::addJson(const std::string& name, const JsonQtValue& value) {
    body_.addValue(name.c_str(), value);
    return *this;
}

SignReqBuilder& SignReqBuilder::addJson(const std::string& name, const std::string& value) {
    if (!value.empty()) {
        body_.addText(name.c_str(), value);
    }
    return *this;
}

SignReqBuilder& SignReqBuilder::addJsonArray(const std::string& name, const std::vector<long long>& values) {
    body_.addNumberArray(name.c_str(), values);
    return *this;
}

SignReqBuilder& SignReqBuilder::addJsonArray(const std::string& name,
                                             const std::vector<std::string>& values) {
    body_.addTextArray(name.c_str(), values);
    return *this;
}

SignReqBuilder& SignReqBuilder::addJsonInt64Array(const std::string& name,
                                                  const std::vector<std::string>& values) {
    std::vector<long long> numbers;
    numbers.reserve(values.size());
    // Each text yields one number in the same position, so the array keeps the length of the
    // input: {"12", "x"} gives [12, 0].
    for (const std::string& value : values) {
        numbers.push_back(static_cast<long long>(stringToInt64(value)));
    }
    return addJsonArray(name, numbers);
}

SignReqBuilder& SignReqBuilder::addJsonInt64Array(const std::string& name,
                                                  const std::vector<std::string>& values, bool skip) {
    // Lets a caller leave the member out inside a chain. An empty vector alone does not do that,
    // as it still adds an empty array.
    if (skip) {
        return *this;
    }
    return addJsonInt64Array(name, values);
}

SignReqBuilder& SignReqBuilder::addJsonObjectArray(const std::string& name, const std::string& key,
                                                   const std::vector<std::string>& values) {
    // Key "id" with values "a" and "b" gives [{"id":"a"},{"id":"b"}]. Unlike addJsonArray, an
    // empty vector leaves the member out.
    if (!values.empty()) {
        body_.addObjectArray(name.c_str(), key.c_str(), values);
    }
    return *this;
}

SignReqBuilder& SignReqBuilder::addHeader(const std::string& name, const std::string& value) {
    // Goes straight to the request, so these headers precede the cookie and signing headers, and
    // the call throws after build.
    request().addHeader(name.c_str(), value);
    return *this;
}

SignReqBuilder& SignReqBuilder::addHeader(const std::string& name, const char* value) {
    request().addHeader(name.c_str(), value);
    return *this;
}

SignReqBuilder& SignReqBuilder::addCookie(const std::string& name, const std::string& value) {
    cookies_.emplace(name, value);
    return *this;
}

}  // namespace pellora
