/*
 * Builds request bodies that either own their text or point at the caller's bytes, with getData
 * hiding the difference.
 */
#include "core/transport/RequestBody.h"

#include "core/json/JsonGetters.h"

namespace pellora {

namespace {
const char* const kJsonContentType = "application/json; charset=utf-8";
}

RequestBody::RequestBody() : contentType_(kJsonContentType) {}

RequestBody::RequestBody(const std::string& contentType, const char* bytes, int64_t size, int kind)
    : contentType_(contentType), external_(bytes), size_(size), kind_(kind) {}

RequestBody::RequestBody(const std::string& contentType, const std::string& data, int kind)
    : contentType_(contentType), data_(data), size_(static_cast<int64_t>(data.size())), kind_(kind) {}

// size_ is read from data_, which works because the class declares data_ first and members are
// initialized in that order.
RequestBody::RequestBody(const JsonQtValue& value)
    : contentType_(kJsonContentType), data_(jsonToString(value)), size_(static_cast<int64_t>(data_.size())) {}

RequestBody RequestBody::fromJsonText(std::string text) {
    RequestBody body;
    body.data_ = std::move(text);
    // Measured on the body's own string, since text has been moved from.
    body.size_ = static_cast<int64_t>(body.data_.size());
    return body;
}

const char* RequestBody::getData() const {
    return external_ != nullptr ? external_ : data_.c_str();
}

}  // namespace pellora
