/*
 * Tells apart the two ways Qt stores a JSON number and derives from that which integer types can
 * hold it. readJsonNumber() extracts the integer or the double, and classifyJsonNumber() turns the
 * result into flag bits. The converters in JsonGetters cast on the strength of those bits, so a
 * fit bit must be set only where the cast is defined.
 */
#include "core/json/JsonNumber.h"

#include "core/json/JsonQtValue.h"

#include <QCborValue>

#include <charconv>
#include <cmath>

namespace pellora {

namespace {

constexpr double kTwoPow31 = 2147483648.0;
constexpr double kTwoPow32 = 4294967296.0;
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;

}  // namespace

JsonNumber readJsonNumber(const QJsonValue& value) {
    JsonNumber number;
    // Qt keeps integral literals and integers that fit 64 bits as integers; only the CBOR view
    // of the value tells them apart from doubles.
    const QCborValue cbor = QCborValue::fromJsonValue(value);
    if (cbor.isInteger()) {
        number.isInteger = true;
        number.integer = cbor.toInteger();
        // Kept filled so that callers wanting a double need not check isInteger; beyond 2^53 it
        // may be rounded.
        number.real = static_cast<double>(number.integer);
    } else {
        number.real = value.toDouble();
    }
    return number;
}

std::uint32_t classifyJsonNumber(const QJsonValue& value) {
    std::uint32_t bits = JsonQtValue::kNumberClassified;
    if (!value.isDouble()) {
        return bits;
    }
    const JsonNumber number = readJsonNumber(value);
    if (number.isInteger) {
        const long long i = number.integer;
        if (i >= 0) {
            bits |= JsonQtValue::kFitsUint64 | JsonQtValue::kFitsInt64;
            // The ranges nest: 3000000000 gets both 64-bit bits and kFitsUint32 but not
            // kFitsInt32.
            if (i < 4294967296LL) {
                bits |= JsonQtValue::kFitsUint32;
            }
            if (i < 2147483648LL) {
                bits |= JsonQtValue::kFitsInt32;
            }
        } else {
            bits |= JsonQtValue::kFitsInt64;
            if (i >= -2147483648LL) {
                bits |= JsonQtValue::kFitsInt32;
            }
        }
        return bits;
    }

    const double d = number.real;
    // Infinities and NaN have no integer value at all.
    const bool integral = std::isfinite(d) && std::trunc(d) == d;
    if (d >= 0) {
        if (!integral) {
            return bits | JsonQtValue::kNotIntegral;
        }
        // Upper limits are exclusive, as 2^64 itself no longer fits. A larger whole value such as
        // 1e20 leaves with no fit bit and without kNotIntegral, which jsonToString() reads as
        // whole but too big.
        if (d < kTwoPow64) {
            bits |= JsonQtValue::kFitsUint64;
            if (d < kTwoPow63) {
                bits |= JsonQtValue::kFitsInt64;
            }
            if (d < kTwoPow32) {
                bits |= JsonQtValue::kFitsUint32;
            }
            if (d < kTwoPow31) {
                bits |= JsonQtValue::kFitsInt32;
            }
        }
        return bits;
    }
    // The lower limit is inclusive because -2^63 is itself a valid long long.
    if (integral && d >= -kTwoPow63) {
        bits |= JsonQtValue::kFitsInt64;
        if (d >= -kTwoPow31) {
            bits |= JsonQtValue::kFitsInt32;
        }
        return bits;
    }
    // Negative fractions end here, as do NaN, for which both comparisons are false, and whole
    // values below -2^63. The bit alone thus does not prove a fraction.
    return bits | JsonQtValue::kNotIntegral;
}

std::string formatJsonDouble(double value, int decimals) {
    // Room for DBL_MAX in fixed notation (309 digits) plus sign, point and decimals.
    char buffer[400];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        return std::string();
    }
    // std::to_chars writes no terminating NUL, so the end comes from result.ptr.
    return std::string(buffer, result.ptr);
}

}  // namespace pellora
