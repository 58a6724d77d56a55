#pragma once

#include <QJsonValue>

#include <cstdint>
#include <string>

namespace pellora {

// A JSON number as Qt holds it: an exact 64-bit integer, or a double.
struct JsonNumber {
    bool isInteger = false;
    long long integer = 0;
    double real = 0.0;
};

// Not meaningful unless value is a Number.
JsonNumber readJsonNumber(const QJsonValue& value);

// The classification bits of a value (JsonQtValue::kNumberClassified and, for numbers, the
// fit bits); exact integers are classified by their integer, doubles by the double.
std::uint32_t classifyJsonNumber(const QJsonValue& value);

// The double with a fixed number of decimals, as "%.<decimals>f" in the C locale: a host's
// LC_NUMERIC must not turn the decimal point into a comma.
std::string formatJsonDouble(double value, int decimals);

}  // namespace pellora
