#include "core/json/JsonQtDocument.h"

#include <QJsonArray>
#include <QJsonObject>

namespace pellora {

JsonQtDocument::JsonQtDocument() : JsonQtDocument(nullptr) {}

JsonQtDocument::JsonQtDocument(JsonQtDocument* parent) {
    error_.offset = 0;
    error_.error = QJsonParseError::NoError;
    root_.owner_ = parent != nullptr ? parent : this;
    rereadRoot();
}

// Members go in reverse order: the Qt document first, then the root.
JsonQtDocument::~JsonQtDocument() = default;

void JsonQtDocument::setObject() {
    document_.setObject(QJsonObject());
    rereadRoot();
}

void JsonQtDocument::setArray() {
    document_.setArray(QJsonArray());
    rereadRoot();
}

bool JsonQtDocument::parse(const QByteArray& text) {
    document_ = QJsonDocument::fromJson(text, &error_);
    rereadRoot();
    return !document_.isNull();
}

bool JsonQtDocument::parse(const std::string& text) {
    // Read in place: the parsed document keeps copies of what it needs.
    return parse(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
}

bool JsonQtDocument::parse(const char* text) {
    return parse(QByteArray(text != nullptr ? text : ""));
}

void JsonQtDocument::rereadRoot() {
    // A root left as it was (a failed parse) keeps the classification of its value.
    std::uint32_t numberBits = root_.flags_ & JsonQtValue::kNumberBits;
    if (document_.isArray()) {
        root_.value_ = document_.array();
        numberBits = 0;
    } else if (document_.isObject()) {
        root_.value_ = document_.object();
        numberBits = 0;
    }
    root_.flags_ = JsonQtValue::kMutable | JsonQtValue::kDocumentRoot | numberBits;
}

}  // namespace pellora
