#pragma once

#include "core/json/JsonQtValue.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <string>

namespace pellora {

// Owns a JSON root and acts as the allocator of the values built for it. Parsing is Qt's; a failed
// parse leaves the root as it was.
class JsonQtDocument {
public:
    // An empty document whose root is null and owned by the document itself.
    JsonQtDocument();
    // The root's owner is parent (this document when parent is null), for documents whose values
    // end up in parent.
    explicit JsonQtDocument(JsonQtDocument* parent);
    ~JsonQtDocument();

    JsonQtDocument(const JsonQtDocument&) = delete;
    JsonQtDocument& operator=(const JsonQtDocument&) = delete;

    // The document becomes an empty object or array; the root follows.
    void setObject();
    void setArray();

    // Parses UTF-8 JSON text; true unless Qt's parse gave a null document.
    bool parse(const QByteArray& text);
    bool parse(const std::string& text);
    // NUL-terminated UTF-8 text; a null pointer parses as the empty text.
    bool parse(const char* text);

    JsonQtValue& root() { return root_; }
    const JsonQtValue& root() const { return root_; }
    const QJsonParseError& parseError() const { return error_; }

private:
    void rereadRoot();

    JsonQtValue root_;
    QJsonDocument document_;
    QJsonParseError error_;
};

}  // namespace pellora
