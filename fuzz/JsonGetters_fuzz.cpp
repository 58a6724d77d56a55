// JSON text from a peer: Qt's parse, then every getter and converter on every member and element.
// Besides crashes it checks that the lenient forms agree with the strict ones, that a copy into
// another document renders alike, and that an integer renders as the digits it reads as.

#include "FuzzInput.h"
#include "core/json/JsonGetters.h"
#include "core/json/JsonNumber.h"
#include "core/json/JsonQtDocument.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace pellora;
using pellora::fuzz::require;

// Deep documents are read down to this depth; Qt's parse bounds it anyway.
constexpr int kMaxDepth = 64;

bool sameDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// A strict getter and its lenient form with two different defaults: where the strict one gives a
// value the lenient one gives the same, where it fails the lenient one gives the default.
template <typename T, typename Strict, typename Lenient, typename Same>
void checkLenient(Strict strict, Lenient lenient, T first, T second, Same same, const char* what) {
    try {
        const T value = strict();
        require(same(lenient(first), value) && same(lenient(second), value), what);
    } catch (const std::exception&) {
        require(same(lenient(first), first) && same(lenient(second), second), what);
    }
}

template <typename T>
bool equal(T a, T b) {
    return a == b;
}

void readConverters(const JsonQtValue& value) {
    checkLenient<bool>([&] { return jsonToBool(value); }, [&](bool d) { return jsonToBoolOr(value, d); },
                       false, true, equal<bool>, "jsonToBoolOr");
    checkLenient<int>([&] { return jsonToInt(value); }, [&](int d) { return jsonToIntOr(value, d); }, -7, 7,
                      equal<int>, "jsonToIntOr");
    checkLenient<long long>([&] { return jsonToInt64(value); },
                            [&](long long d) { return jsonToInt64Or(value, d); }, -7LL, 7LL, equal<long long>,
                            "jsonToInt64Or");
    checkLenient<double>([&] { return jsonToDouble(value); },
                         [&](double d) { return jsonToDoubleOr(value, d); }, -0.5, 0.5, sameDouble,
                         "jsonToDoubleOr");
    const std::string text = jsonToString(value);
    if (value.isNumber() && readJsonNumber(value.qtValue()).isInteger) {
        require(text == std::to_string(jsonToInt64(value)), "an exact integer renders as its digits");
    }
    value.toJsonString();
    value.getInt();
    value.getUint();
    value.getInt64();
    value.getUint64();
    value.getString();
}

void readMember(const JsonQtValue& object, const char* key) {
    checkLenient<bool>([&] { return getJsonBool(object, key); },
                       [&](bool d) { return getJsonBoolOr(object, key, d); }, false, true, equal<bool>,
                       "getJsonBoolOr");
    checkLenient<int>([&] { return getJsonInt(object, key); },
                      [&](int d) { return getJsonIntOr(object, key, d); }, -7, 7, equal<int>, "getJsonIntOr");
    checkLenient<long long>([&] { return getJsonInt64(object, key); },
                            [&](long long d) { return getJsonInt64Or(object, key, d); }, -7LL, 7LL,
                            equal<long long>, "getJsonInt64Or");
    checkLenient<double>([&] { return getJsonDouble(object, key); },
                         [&](double d) { return getJsonDoubleOr(object, key, d); }, -0.5, 0.5, sameDouble,
                         "getJsonDoubleOr");
    try {
        getJsonString(object, key);
    } catch (const std::exception&) {
    }
    try {
        std::vector<std::string> texts;
        getJsonStringArray(object, key, texts);
    } catch (const std::exception&) {
    }
    try {
        getJsonArrayMember(object, key);
    } catch (const std::exception&) {
    }
    std::vector<std::string> rendered;
    getJsonAsStringArray(object, key, rendered);
    getJsonAsString(object, key);
    object.hasMember(key);
}

void readValue(const JsonQtValue& value, int depth) {
    readConverters(value);
    if (depth >= kMaxDepth) {
        return;
    }
    if (value.isObject()) {
        value.memberCount();
        for (auto it = value.memberBegin(); it != value.memberEnd(); ++it) {
            const std::string name = it.name();
            readMember(value, name.c_str());
            readValue(it.value(), depth + 1);
        }
        // A member that is not there, and the null key.
        readMember(value,
                   "\x01"
                   "absent");
        try {
            getJsonMember(value, nullptr);
        } catch (const std::exception&) {
        }
    } else if (value.isArray()) {
        value.size();
        for (auto it = value.begin(); it != value.end(); ++it) {
            readValue(*it, depth + 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pellora::fuzz::FuzzInput input(data, size);
    JsonQtDocument document;
    if (!document.parse(input.takeRest())) {
        return 0;
    }
    const JsonQtValue& root = document.root();
    readValue(root, 0);

    JsonQtDocument other;
    const JsonQtValue copy(root, other);
    require(copy.toJsonString() == root.toJsonString(), "a copy into another document renders alike");
    return 0;
}
