#pragma once

#include <functional>
#include <string>
#include <utility>

#include "core/json/JsonQtValue.h"

// Function objects that turn a service's answer into an operation's result; the JSON adapters copy
// one and apply it to the answer.
namespace pellora {

// One member read with a getter, e.g. getJsonString or getJsonAsString.
template <typename R>
class JsonResultParser {
public:
    using Getter = std::function<R(const JsonQtValue&, const char*)>;

    JsonResultParser(Getter getter, std::string key) : getter_(std::move(getter)), key_(std::move(key)) {}
    R operator()(const JsonQtValue& answer) const { return getter_(answer, key_.c_str()); }

private:
    Getter getter_;
    std::string key_;
};

// Whether one member, read with a getter, equals an expected value ("result" equal to "ok").
template <typename V>
class JsonEQParser {
public:
    using Getter = std::function<V(const JsonQtValue&, const char*)>;

    JsonEQParser(Getter getter, std::string key, V expected)
        : getter_(std::move(getter)), key_(std::move(key)), expected_(std::move(expected)) {}
    bool operator()(const JsonQtValue& answer) const { return getter_(answer, key_.c_str()) == expected_; }

private:
    Getter getter_;
    std::string key_;
    V expected_;
};

// One member read with a getter that takes a default, e.g. getJsonInt64Or; the default is 0.
template <typename R>
class JsonResultDefValParser {
public:
    using Getter = std::function<R(const JsonQtValue&, const char*, R)>;

    JsonResultDefValParser(Getter getter, std::string key)
        : getter_(std::move(getter)), key_(std::move(key)) {}
    R operator()(const JsonQtValue& answer) const { return getter_(answer, key_.c_str(), R(0)); }

private:
    Getter getter_;
    std::string key_;
};

// A record read by its own parser.
template <typename T>
struct FromJsonObject {
    T operator()(const JsonQtValue& answer) const { return T::fromJsonObject(answer); }
};

// A container of records filled by a list tag, e.g. FromJsonObjects<FileInfos, std::vector<FileInfo>>.
template <typename Tag, typename V>
struct FromJsonObjects {
    V operator()(const JsonQtValue& answer) const {
        V values;
        Tag::fromJsonObject(answer, values);
        return values;
    }
};

// A record whose parser takes one more argument, fixed when the adapter is made.
template <typename T, typename A>
class FromJsonObjectArg {
public:
    explicit FromJsonObjectArg(A argument) : argument_(std::move(argument)) {}
    T operator()(const JsonQtValue& answer) const { return T::fromJsonObject(answer, argument_); }

private:
    A argument_;
};

}  // namespace pellora
