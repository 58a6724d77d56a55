#pragma once

#include <cstdint>
#include <string>

namespace pellora {

class JsonQtValue;

// The body of a request: a local file (its UTF-8 path is the data), the caller's bytes (not
// copied here; they must outlive the call that hands the body to a request) or an owned text.
class RequestBody {
public:
    enum Kind { kFile = 0, kBytes = 1, kText = 2 };

    // An empty JSON text body.
    RequestBody();
    // Refers to the caller's bytes; copies nothing.
    RequestBody(const std::string& contentType, const char* bytes, int64_t size, int kind);
    // Owns a copy of data; the size is its length.
    RequestBody(const std::string& contentType, const std::string& data, int kind);
    // The compact JSON text of value.
    explicit RequestBody(const JsonQtValue& value);
    // A JSON text already written.
    static RequestBody fromJsonText(std::string text);

    const std::string& getContentType() const { return contentType_; }
    // The caller's bytes when set, else the owned data.
    const char* getData() const;
    int64_t getSize() const { return size_; }
    int getKind() const { return kind_; }
    bool isBinary() const { return kind_ == kFile || kind_ == kBytes; }
    bool isFile() const { return kind_ == kFile; }

private:
    std::string contentType_;
    std::string data_;
    const char* external_ = nullptr;
    int64_t size_ = 0;
    int kind_ = kText;
};

}  // namespace pellora
