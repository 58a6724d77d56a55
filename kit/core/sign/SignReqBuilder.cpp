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
    body_.setObject();
}

SignReqBuilder::~SignReqBuilder() = default;

Request& SignReqBuilder::request() {
    throwUnless(request_ != nullptr, "request already built");
    return *request_;
}

std::unique_ptr<Request> SignReqBuilder::build() {
    if (body_.root().empty()) {
        return build(emptyRequestBody);
    }
    return build(RequestBody(body_.root()));
}

std::unique_ptr<Request> SignReqBuilder::build(const RequestBody& body) {
    Request& target = request();
    std::string cookie;
    for (const auto& [name, value] : cookies_) {
        cookie += name + "=" + value + ";";
    }
    target.addHeader("cookie", cookie);
    target.setUrl(url_.toString());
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
        default:
            break;
    }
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
    if (value != nullptr) {
        url_.addQuery(name, *value);
    }
    return *this;
}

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

SignReqBuilder& SignReqBuilder::addMember(const std::string& name, JsonQtValue& value) {
    body_.root().addMember(name.c_str(), value, body_);
    return *this;
}

SignReqBuilder& SignReqBuilder::addJson(const std::string& name, bool value) {
    JsonQtValue member(value);
    return addMember(name, member);
}

SignReqBuilder& SignReqBuilder::addJson(const std::string& name, const char* value) {
    if (value == nullptr) {
        return *this;
    }
    JsonQtValue member(value, body_);
    return addMember(name, member);
}

SignReqBuilder& SignReqBuilder::addJson(const std::string& name, int value) {
    JsonQtValue member(value);
    return addMember(name, member);
}

SignReqBuilder& SignReqBuilder::addJson(const std::string& name, long long value) {
    JsonQtValue member(value);
    return addMember(name, member);
}

SignReqBuilder& SignReqBuilder::addJson(const std::string& name, const JsonQtValue& value) {
    JsonQtValue member(value, body_);
    return addMember(name, member);
}

SignReqBuilder& SignReqBuilder::addJson(const std::string& name, const std::string& value) {
    if (value.empty()) {
        return *this;
    }
    JsonQtValue member(value, body_);
    return addMember(name, member);
}

SignReqBuilder& SignReqBuilder::addJsonArray(const std::string& name, const std::vector<long long>& values) {
    JsonQtValue array(JsonQtValue::Array);
    for (long long value : values) {
        array.pushBack(JsonQtValue(value), body_);
    }
    return addMember(name, array);
}

SignReqBuilder& SignReqBuilder::addJsonArray(const std::string& name,
                                             const std::vector<std::string>& values) {
    JsonQtValue array(JsonQtValue::Array);
    for (const std::string& value : values) {
        array.pushBack(JsonQtValue(value, body_), body_);
    }
    return addMember(name, array);
}

SignReqBuilder& SignReqBuilder::addJsonInt64Array(const std::string& name,
                                                  const std::vector<std::string>& values) {
    JsonQtValue array(JsonQtValue::Array);
    for (const std::string& value : values) {
        array.pushBack(JsonQtValue(static_cast<long long>(stringToInt64(value))), body_);
    }
    return addMember(name, array);
}

SignReqBuilder& SignReqBuilder::addJsonInt64Array(const std::string& name,
                                                  const std::vector<std::string>& values, bool skip) {
    if (skip) {
        return *this;
    }
    return addJsonInt64Array(name, values);
}

SignReqBuilder& SignReqBuilder::addJsonObjectArray(const std::string& name, const std::string& key,
                                                   const std::vector<std::string>& values) {
    if (values.empty()) {
        return *this;
    }
    JsonQtValue array(JsonQtValue::Array);
    for (const std::string& value : values) {
        JsonQtValue object(JsonQtValue::Object);
        object.addMember(key.c_str(), value, body_);
        array.pushBack(object, body_);
    }
    return addMember(name, array);
}

SignReqBuilder& SignReqBuilder::addHeader(const std::string& name, const std::string& value) {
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
