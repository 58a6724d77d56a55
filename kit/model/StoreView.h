#pragma once

// Reading a store's record back from the JSON text an authorisation keeps. A text that does not
// hold the record must not surface as a JSON error: the transfer code treats NimbException as a
// failed attempt.

#include <exception>
#include <string>

#include "core/json/JsonGetters.h"
#include "core/json/JsonQtDocument.h"
#include "core/transport/NimbException.h"

namespace pellora {

// Parses text (an unparsable text leaves a null root) and reads a T from the root, or from the
// root's member preferredMember when that is present and not null.
template <typename T>
T readStoreView(const std::string& text, T (*parse)(const JsonQtValue&),
                const char* preferredMember = nullptr) {
    try {
        JsonQtDocument document;
        document.parse(text);
        const JsonQtValue& root = document.root();
        if (preferredMember != nullptr) {
            const JsonQtValue preferred = getJsonMemberOrNull(root, preferredMember);
            if (!preferred.isNull()) {
                return parse(preferred);
            }
        }
        return parse(root);
    } catch (const std::exception& e) {
        throw NimbException(e.what(), 0);
    }
}

}  // namespace pellora
