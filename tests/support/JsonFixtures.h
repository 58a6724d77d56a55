#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/json/JsonQtDocument.h"
#include "core/json/JsonQtValue.h"

namespace pellora::test {

// The getters' failure messages as outcome() renders them.
inline const std::string kNoKey = "error: json object don't has the key!";
inline const std::string kNotString = "error: json value is not a string.";
inline const std::string kNotInt64 = "error: json can not convert to int64.";
inline const std::string kNotBool = "error: json value is not a bool.";
inline const std::string kNotArray = "error: json is not a array.";
inline const std::string kNotObject = "error: must be json object or null!";

// A JSON object written member by member, so a case can drop or replace one member.
class Obj {
public:
    Obj(std::initializer_list<std::pair<std::string, std::string>> members);

    // A copy with key's member replaced (or added last) by valueJson.
    Obj with(const std::string& key, const std::string& valueJson) const;
    // A copy without key's member.
    Obj without(const std::string& key) const;
    std::string json() const;

private:
    std::vector<std::pair<std::string, std::string>> members_;
};

// The parse of one JSON text: "=" and a rendering of the result, or "error: " and the message.
std::string outcome(const std::string& json, const std::function<std::string(const JsonQtValue&)>& read);

// The message of the failure read ends with, or "" when it succeeds.
std::string failureOf(const std::string& json, const std::function<void(const JsonQtValue&)>& read);

template <typename T>
std::string failureOf(const std::string& json) {
    return failureOf(json, [](const JsonQtValue& root) { T::fromJsonObject(root); });
}

template <typename T>
T parse(const std::string& json) {
    JsonQtDocument doc;
    EXPECT_TRUE(doc.parse(json)) << "fixture is not JSON: " << json;
    return T::fromJsonObject(doc.root());
}

}  // namespace pellora::test
