/*
 * Fills a request builder step by step and then hands it to the service client, either with an
 * adapter for a task or for a send on the calling thread. Setters return the same object so that
 * calls chain, and they check caller texts before these reach the builder, so a refused value
 * throws before anything is sent. Path pieces are appended in call order, and two fields track
 * them: the number of ids so far, and whether an empty id has ended the path. The request method
 * decides how strict the checks on empty ids are.
 */
#include "api/ApiMethod.h"

#include <charconv>

#include "core/crypto/AesCipher.h"
#include "core/transport/NimbException.h"
#include "core/util/TextUtil.h"
#include "core/util/UrlUtil.h"

namespace pellora {

namespace {

bool holdsAny(const std::string& text, const char* characters) {
    return text.find_first_of(characters) != std::string::npos;
}

// "." and ".." stay path steps even percent-encoded: RFC 3986 normalisation decodes them first.
void refuseDotSegment(const std::string& id) {
    // Just these two exact texts are refused; an id such as "..." or "a.." passes.
    if (id == "." || id == "..") {
        throw NimbException("the id \"" + id + "\" would be read as a step in the request path");
    }
}

// Serves as the getter for submitNonEmptyText, where the exception turns an answer without the
// member into a failure.
std::string nonEmptyText(const JsonQtValue& answer, const char* member) {
    std::string text = getJsonAsString(answer, member);
    if (text.empty()) {
        throw NimbJsonException(std::string("the answer has no ") + member);
    }
    return text;
}

}  // namespace

// The client is kept by reference and must outlive this object. Refusing a null builder here lets
// the other methods use it unchecked.
ApiMethod::ApiMethod(ServiceApi& api, std::unique_ptr<SignReqBuilder> builder, int methodCode)
    : api_(api), builder_(std::move(builder)), methodCode_(methodCode) {
    if (!builder_) {
        throw NimbException("no request builder");
    }
}

// The path state moves along with the builder, so the checks on later pieces still hold when a
// half-filled call is returned from a function. The source is left without a builder and must not
// be used again.
ApiMethod::ApiMethod(ApiMethod&& other) noexcept
    : api_(other.api_),
      builder_(std::move(other.builder_)),
      methodCode_(other.methodCode_),
      pathIds_(other.pathIds_),
      pathEnded_(other.pathEnded_) {}

ApiMethod::~ApiMethod() = default;

// Looks at the request method alone; callers come here once they have found the id empty.
void ApiMethod::refuseEmptyId() const {
    if (methodCode_ != SignReqBuilder::kGet) {
        throw NimbException("empty id in the request path: the request would reach the whole collection");
    }
}

// For a GET, segment("7").path("/files").segment("") throws here, because pathIds_ is already 1.
// Without the "7" it would pass.
void ApiMethod::refuseEmptyIdUnlessCollection() const {
    refuseEmptyId();
    if (pathIds_ > 0) {
        throw NimbException("empty id after another id in the request path: the read would reach a list");
    }
}

void ApiMethod::refuseAfterEndedPath() const {
    if (pathEnded_) {
        throw NimbException("empty id inside the request path: the read would reach another resource");
    }
}

// The check comes first, so a refused segment changes neither the path nor the count.
void ApiMethod::appendIdSegment(const std::string& encoded) {
    refuseAfterEndedPath();
    builder_->appendPath("/" + encoded);
    ++pathIds_;
}

void ApiMethod::addEncodedQuery(const std::string& name, const std::string& value) {
    if (!value.empty()) {
        builder_->addQuery(name, urlEncodeComponent(value).c_str());
    }
}

// Reading must use up the whole text: "12a" stops at the 'a' and is refused, "9223372036854775808"
// is out of range, while "-5" and "007" pass as -5 and 7.
long long ApiMethod::idNumber(const std::string& name, const std::string& id) {
    long long number = 0;
    const char* end = id.data() + id.size();
    // Digits with an optional '-' only: no sign '+', no spaces, nothing after the digits.
    const std::from_chars_result read = std::from_chars(id.data(), end, number);
    if (id.empty() || read.ec != std::errc() || read.ptr != end) {
        throw NimbException("the id \"" + id + "\" of " + name + " is no decimal number of 64 bits");
    }
    return number;
}

std::string ApiMethod::joined(const std::string& name, const std::vector<std::string>& texts) {
    refuseCommas(name, texts);
    return joinTexts(texts, ',');
}

void ApiMethod::refuseCommas(const std::string& name, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        if (text.find(',') != std::string::npos) {
            throw NimbException("the item \"" + text + "\" of " + name + " holds a comma");
        }
    }
}

// The text is neither encoded nor given a slash, so it must bring its own leading '/' and never
// hold caller input.
ApiMethod& ApiMethod::path(const char* literal) {
    refuseAfterEndedPath();
    builder_->appendPath(literal);
    return *this;
}

// An empty id that is allowed adds nothing to the path and only sets the flag, which makes any
// later path piece throw.
ApiMethod& ApiMethod::segment(const std::string& id) {
    refuseDotSegment(id);
    if (id.empty()) {
        refuseEmptyIdUnlessCollection();
        pathEnded_ = true;
        return *this;
    }
    appendIdSegment(urlEncodeComponent(id));
    return *this;
}

ApiMethod& ApiMethod::segment(const char* id) {
    return segment(toString(id));
}

// Digits and '-' need no encoding, and a number can be neither empty nor a dot step.
ApiMethod& ApiMethod::segment(long long id) {
    appendIdSegment(toString(id));
    return *this;
}

ApiMethod& ApiMethod::numberSegment(const std::string& name, const std::string& id) {
    return segment(idNumber(name, id));
}

// "a" and "b" go out as /a%2fb and count as one id. A read with an empty second id sends /a%2f and
// ends the path.
ApiMethod& ApiMethod::segmentPair(const std::string& first, const std::string& second) {
    refuseDotSegment(first);
    refuseDotSegment(second);
    const bool partEmpty = first.empty() || second.empty();
    if (partEmpty) {
        refuseEmptyIdUnlessCollection();
    }
    // Append before setting the flag, since appendIdSegment throws once it is set. For the same
    // reason the assignment below cannot clear an earlier true.
    appendIdSegment(urlEncodeComponent(first + "/" + second));
    // Without one of its ids the segment names no single resource: nothing may follow it.
    pathEnded_ = partEmpty;
    return *this;
}

ApiMethod& ApiMethod::encipheredSession(const std::string& sessionId) {
    // Checked on the plain text, because segment() sees only the enciphered one.
    if (sessionId.empty()) {
        refuseEmptyId();
    }
    std::string enciphered = aesEncryptBase64Url(sessionId, builder_->getKeyPair().getSecretKey());
    // A line feed left in would be percent-encoded into the segment as %0a.
    removeChar(enciphered, '\n');
    return segment(enciphered);
}

ApiMethod& ApiMethod::query(const std::string& name, const std::string& value) {
    addEncodedQuery(name, value);
    return *this;
}

// Without this overload a C string would convert to bool rather than to std::string. An empty text
// still reaches the builder here; only null is left out.
ApiMethod& ApiMethod::query(const std::string& name, const char* value) {
    if (value != nullptr) {
        builder_->addQuery(name, urlEncodeComponent(value).c_str());
    }
    return *this;
}

ApiMethod& ApiMethod::query(const std::string& name, long long value) {
    builder_->addQuery(name, value);
    return *this;
}

ApiMethod& ApiMethod::query(const std::string& name, const long long* value) {
    builder_->addQuery(name, value);
    return *this;
}

ApiMethod& ApiMethod::query(const std::string& name, long value) {
    builder_->addQuery(name, value);
    return *this;
}

ApiMethod& ApiMethod::query(const std::string& name, int value) {
    builder_->addQuery(name, value);
    return *this;
}

ApiMethod& ApiMethod::query(const std::string& name, bool value) {
    builder_->addQuery(name, value);
    return *this;
}

ApiMethod& ApiMethod::queryEvenEmpty(const std::string& name, const std::string& value) {
    builder_->addQuery(name, urlEncodeComponent(value).c_str());
    return *this;
}

// For a read, an empty id falls through to query(), which drops it.
ApiMethod& ApiMethod::queryItemId(const std::string& name, const std::string& id) {
    if (id.empty()) {
        refuseEmptyId();
    }
    return query(name, id);
}

// {"a b", "c"} becomes a%20b,c. The value goes straight to the builder, as query() would encode
// the commas too.
ApiMethod& ApiMethod::queryJoined(const std::string& name, const std::vector<std::string>& texts) {
    refuseCommas(name, texts);
    // Each item encoded on its own, so the commas between them stay: the service splits at them.
    std::vector<std::string> encoded;
    encoded.reserve(texts.size());
    for (const std::string& text : texts) {
        encoded.push_back(urlEncodeComponent(text));
    }
    const std::string value = joinTexts(encoded, ',');
    if (!value.empty()) {
        builder_->addQuery(name, value.c_str());
    }
    return *this;
}

// Null means no parameter, but an empty text is refused by idNumber.
ApiMethod& ApiMethod::queryId(const std::string& name, const char* id) {
    if (id != nullptr) {
        builder_->addQuery(name, idNumber(name, id));
    }
    return *this;
}

// Dereferenced so that the builder gets a number; the json template rejects this pointer type at
// compile time.
ApiMethod& ApiMethod::json(const std::string& name, const long long* value) {
    if (value != nullptr) {
        builder_->addJson(name, *value);
    }
    return *this;
}

ApiMethod& ApiMethod::jsonArray(const std::string& name, const std::vector<long long>& values) {
    builder_->addJsonArray(name, values);
    return *this;
}

// Null and empty differ: null leaves the member out, an empty vector is still passed on.
ApiMethod& ApiMethod::jsonArray(const std::string& name, const std::vector<std::string>* values) {
    if (values != nullptr) {
        builder_->addJsonArray(name, *values);
    }
    return *this;
}

ApiMethod& ApiMethod::jsonArray(const std::string& name, const std::vector<long long>* values) {
    if (values != nullptr) {
        builder_->addJsonArray(name, *values);
    }
    return *this;
}

ApiMethod& ApiMethod::jsonObjectArray(const std::string& name, const char* key,
                                      const std::vector<std::string>& values) {
    builder_->addJsonObjectArray(name, key, values);
    return *this;
}

ApiMethod& ApiMethod::jsonJoined(const std::string& name, const std::vector<std::string>& ids) {
    builder_->addJson(name, joined(name, ids));
    return *this;
}

ApiMethod& ApiMethod::jsonId(const std::string& name, const std::string& id) {
    builder_->addJson(name, idNumber(name, id));
    return *this;
}

// The explicit std::string selects the other overload; passing the pointer on would call this one
// again. An empty text is refused, not left out.
ApiMethod& ApiMethod::jsonId(const std::string& name, const char* id) {
    return id != nullptr ? jsonId(name, std::string(id)) : *this;
}

// Only the empty text is turned into 0; "abc" still throws.
ApiMethod& ApiMethod::jsonParentId(const std::string& name, const std::string& id) {
    builder_->addJson(name, id.empty() ? 0LL : idNumber(name, id));
    return *this;
}

// All ids are converted before the array is added, so one bad id throws with the body unchanged.
// {"3", "15"} becomes [3, 15].
ApiMethod& ApiMethod::jsonIds(const std::string& name, const std::vector<std::string>& ids) {
    std::vector<long long> numbers;
    numbers.reserve(ids.size());
    for (const std::string& id : ids) {
        numbers.push_back(idNumber(name, id));
    }
    return jsonArray(name, numbers);
}

ApiMethod& ApiMethod::header(const std::string& name, const std::string& value) {
    // A line break would let the value add header lines of its own.
    if (holdsAny(value, "\r\n")) {
        throw NimbException("line break in the value of header " + name);
    }
    builder_->addHeader(name, value);
    return *this;
}

// A null value is treated as an empty text and still handed to the builder.
ApiMethod& ApiMethod::header(const std::string& name, const char* value) {
    return header(name, toString(value));
}

ApiMethod& ApiMethod::cookie(const std::string& name, const std::string& value) {
    // ';' would end the cookie and start another one.
    if (holdsAny(value, "\r\n;")) {
        throw NimbException("line break or ';' in the value of cookie " + name);
    }
    builder_->addCookie(name, value);
    return *this;
}

// The submit variants all end here. The adapter's ownership passes on, while the builder is lent
// by reference and stays with this object.
void ApiMethod::submit(std::unique_ptr<ApiSignRequest::Listener> adapter, Addresses addresses,
                       int collectFlags) {
    api_.post(*builder_, addresses == Addresses::kAddressList, std::move(adapter), collectFlags);
}

void ApiMethod::submitNonEmptyText(std::weak_ptr<INimbCallback<std::string>> callback, const char* member,
                                   Addresses addresses) {
    submitText(std::move(callback), member, addresses, nonEmptyText);
}

void ApiMethod::sendSync(JsonQtDocument& answer, Addresses addresses) {
    api_.send(*builder_, addresses == Addresses::kAddressList, answer);
}

// Called while another exception is being handled, which this one replaces.
void ApiMethod::throwUnreadable(const JsonQtValue& answer) {
    throw NimbJsonException(unreadableAnswerText(answer), 0);
}

}  // namespace pellora
