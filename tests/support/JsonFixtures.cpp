/*
 * Obj builds JSON text from ordered pairs, its changes returning copies so that one base object
 * can serve many cases. outcome() and failureOf() parse such a text and turn what the reader
 * returns or throws into a string to compare.
 */
#include "support/JsonFixtures.h"

namespace pellora::test {

Obj::Obj(std::initializer_list<std::pair<std::string, std::string>> members) : members_(members) {}

Obj Obj::with(const std::string& key, const std::string& valueJson) const {
    // A replaced member moves to the end: {"a":1,"b":2} with "a" set to 3 gives {"b":2,"a":3}.
    // valueJson goes in raw, so a string value brings its own quotes.
    Obj copy = without(key);
    copy.members_.emplace_back(key, valueJson);
    return copy;
}

Obj Obj::without(const std::string& key) const {
    Obj copy = *this;
    copy.members_.clear();
    for (const auto& member : members_) {
        if (member.first != key) {
            copy.members_.push_back(member);
        }
    }
    return copy;
}

std::string Obj::json() const {
    std::string out = "{";
    for (const auto& member : members_) {
        if (out.size() > 1) {
            out += ',';
        }
        out += '"' + member.first + "\":" + member.second;
    }
    return out + "}";
}

std::string outcome(const std::string& json, const std::function<std::string(const JsonQtValue&)>& read) {
    JsonQtDocument doc;
    if (!doc.parse(json)) {
        ADD_FAILURE() << "fixture is not JSON: " << json;
        return "bad fixture";
    }
    try {
        // The "=" keeps a result that itself reads "error: ..." apart from a failure.
        return "=" + read(doc.root());
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

std::string failureOf(const std::string& json, const std::function<void(const JsonQtValue&)>& read) {
    JsonQtDocument doc;
    EXPECT_TRUE(doc.parse(json)) << "fixture is not JSON: " << json;
    try {
        read(doc.root());
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace pellora::test
