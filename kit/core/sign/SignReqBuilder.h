#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/json/JsonObjectText.h"
#include "core/json/JsonQtDocument.h"
#include "core/util/UrlBuilder.h"
#include "pellora/SignKeyPair.h"

namespace pellora {

class JsonQtValue;
class Request;
class RequestBody;

// Collects path, query, JSON members, cookies and headers of one service request and turns them
// into a signed Request. Used by one thread from construction to build(); every setter returns the
// builder so calls chain. A builder deleted without a build deletes its request.
class SignReqBuilder {
public:
    // The service's own method numbering; build() maps it to the Request operation.
    enum MethodCode { kGet = 0, kPut = 1, kPost = 2, kDelete = 3 };

    SignReqBuilder(const std::string& server, const SignKeyPair& keyPair, int methodCode);
    virtual ~SignReqBuilder();
    SignReqBuilder(const SignReqBuilder&) = delete;
    SignReqBuilder& operator=(const SignReqBuilder&) = delete;

    // Signs with the JSON body, or with the empty body when no member was added.
    std::unique_ptr<Request> build();
    virtual std::unique_ptr<Request> build(const RequestBody& body);

    const SignKeyPair& getKeyPair() const { return keyPair_; }

    SignReqBuilder& appendPath(const std::string& piece);
    SignReqBuilder& appendPath(long long number);
    // A null text is ignored.
    SignReqBuilder& appendPath(const char* piece);

    // The name goes out as it is; only std::string values are percent-encoded.
    SignReqBuilder& addQuery(const std::string& name, long value);
    SignReqBuilder& addQuery(const std::string& name, int value);
    SignReqBuilder& addQuery(const std::string& name, bool value);
    SignReqBuilder& addQuery(const std::string& name, long long value);
    // Skipped for a null pointer.
    SignReqBuilder& addQuery(const std::string& name, const long long* value);
    // Sent unescaped; skipped for a null pointer.
    SignReqBuilder& addQuery(const std::string& name, const char* value);
    // Percent-encoded; skipped when empty.
    SignReqBuilder& addQuery(const std::string& name, const std::string& value);

    // One body member; a later member of the same name replaces an earlier one.
    SignReqBuilder& addJson(const std::string& name, bool value);
    // Skipped for a null pointer.
    SignReqBuilder& addJson(const std::string& name, const char* value);
    SignReqBuilder& addJson(const std::string& name, int value);
    SignReqBuilder& addJson(const std::string& name, long long value);
    SignReqBuilder& addJson(const std::string& name, const JsonQtValue& value);
    // Skipped when empty.
    SignReqBuilder& addJson(const std::string& name, const std::string& value);

    // An array member, empty for an empty vector.
    SignReqBuilder& addJsonArray(const std::string& name, const std::vector<long long>& values);
    SignReqBuilder& addJsonArray(const std::string& name, const std::vector<std::string>& values);
    // An array of numbers from texts; a text that is no number gives 0.
    SignReqBuilder& addJsonInt64Array(const std::string& name, const std::vector<std::string>& values);
    // As above, but nothing at all when skip is true.
    SignReqBuilder& addJsonInt64Array(const std::string& name, const std::vector<std::string>& values,
                                      bool skip);
    // [{key: text}, ...] in order; nothing at all for an empty vector.
    SignReqBuilder& addJsonObjectArray(const std::string& name, const std::string& key,
                                       const std::vector<std::string>& values);

    // Added to the request at once, before the headers of build().
    SignReqBuilder& addHeader(const std::string& name, const std::string& value);
    SignReqBuilder& addHeader(const std::string& name, const char* value);

    // A name that is already present keeps its first value.
    SignReqBuilder& addCookie(const std::string& name, const std::string& value);

private:
    // The request under construction; throws once it was handed over.
    Request& request();

    std::map<std::string, std::string> cookies_;
    // Written as Qt writes the same object, without building Qt's object first.
    JsonObjectText body_;
    std::unique_ptr<Request> request_;
    SignKeyPair keyPair_;
    UrlBuilder url_;
    int methodCode_;
};

}  // namespace pellora
