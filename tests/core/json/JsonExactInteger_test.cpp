/*
 * Follows 64-bit integers through parsing, the getters, copying into another document, building by
 * hand and rendering, and requires the same digits at each step. Numbers written with a fraction
 * or exponent are held as doubles instead and may be rounded. jsonToString writes plain digits,
 * and toJsonString on a lone number adds six decimals, but numbers inside an object or array are
 * rendered without them.
 */
#include "core/json/JsonGetters.h"
#include "core/json/JsonQtDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellora {
namespace {

// Ids above 2^53 have no exact double; they must come through every step digit for digit.
TEST(JsonExactInteger, LargeIdsSurviveParseGettersAndRendering) {
    // 9007199254740993 is 2^53 + 1; any detour through a double would turn it into a number ending
    // in 992. The other two values are the limits of a signed 64-bit integer.
    const std::string answer =
        "{\"id\":9007199254740993,\"ids\":[9007199254740993,9223372036854775807],"
        "\"max\":9223372036854775807,\"min\":-9223372036854775808}";
    JsonQtDocument doc;
    ASSERT_TRUE(doc.parse(answer));
    const JsonQtValue& root = doc.root();

    EXPECT_EQ(getJsonInt64(root, "id"), 9007199254740993LL);
    EXPECT_EQ(getJsonInt64(root, "max"), 9223372036854775807LL);
    // The lowest value cannot be written as one literal, because the digits without the minus sign
    // already exceed the signed range.
    EXPECT_EQ(getJsonInt64(root, "min"), -9223372036854775807LL - 1);
    EXPECT_EQ(getJsonInt64Or(root, "id", 0), 9007199254740993LL);
    EXPECT_EQ(root["id"].getInt64(), 9007199254740993LL);
    EXPECT_EQ(root["id"].getUint64(), 9007199254740993ULL);
    EXPECT_EQ(root["max"].getUint64(), 9223372036854775807ULL);
    EXPECT_EQ(root["max"].getFlags(), JsonQtValue::kReadOnlyView | 0xC8u);

    EXPECT_EQ(getJsonAsString(root, "id"), "9007199254740993");
    EXPECT_EQ(jsonToString(root["max"]), "9223372036854775807");
    EXPECT_EQ(jsonToString(root["min"]), "-9223372036854775808");
    // The decimals are added to the exact integer: formatting it as a double would print
    // 9007199254740992.000000.
    EXPECT_EQ(root["id"].toJsonString(), "9007199254740993.000000");
    EXPECT_EQ(root["min"].toJsonString(), "-9223372036854775808.000000");

    std::vector<std::string> ids;
    getJsonAsStringArray(root, "ids", ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"9007199254740993", "9223372036854775807"}));

    EXPECT_EQ(root.toJsonString(), answer);
    EXPECT_EQ(jsonToString(root["ids"]), "[9007199254740993,9223372036854775807]");

    // Copied into a request body and rendered again.
    JsonQtDocument body;
    body.setObject();
    // Each copy is made for body, the document it is added to, and has to keep the integer form of
    // its source.
    body.root().addMember("id", JsonQtValue(root["id"], body), body);
    body.root().addMember("ids", JsonQtValue(root["ids"], body), body);
    EXPECT_EQ(body.root().toJsonString(),
              "{\"id\":9007199254740993,\"ids\":[9007199254740993,9223372036854775807]}");
}

TEST(JsonExactInteger, BuiltIntegersStayIntegers) {
    JsonQtDocument doc;
    doc.setObject();
    JsonQtValue big(9007199254740993LL);
    EXPECT_EQ(big.getInt64(), 9007199254740993LL);
    EXPECT_EQ(big.toJsonString(), "9007199254740993.000000");
    EXPECT_EQ(jsonToString(big), "9007199254740993");
    EXPECT_EQ(jsonToInt64(big), 9007199254740993LL);

    JsonQtValue list(JsonQtValue::Array);
    // -2147483647 - 1 keeps the type int, so the smallest int is built from an int, next to the
    // largest 64-bit value.
    list.pushBack(JsonQtValue(9223372036854775807LL), doc).pushBack(JsonQtValue(-2147483647 - 1), doc);
    doc.root().addMember("big", big, doc).addMember("list", list, doc).addMember("n", JsonQtValue(7), doc);
    const std::string rendered = doc.root().toJsonString();
    EXPECT_EQ(rendered, "{\"big\":9007199254740993,\"list\":[9223372036854775807,-2147483648],\"n\":7}");

    // Round trip through text.
    JsonQtDocument again;
    // Parsing the rendered text and rendering it again must give the same text, so no digit is
    // lost in either direction.
    ASSERT_TRUE(again.parse(rendered));
    EXPECT_EQ(again.root().toJsonString(), rendered);
    EXPECT_EQ(getJsonInt64(again.root(), "big"), 9007199254740993LL);
}

TEST(JsonExactInteger, NumbersWrittenAsDoublesFollowDoubleArithmetic) {
    JsonQtDocument doc;
    // A fraction makes Qt hold a double: the nearest double of 2^53 + 1 is 2^53.
    ASSERT_TRUE(doc.parse("{\"d\":9007199254740993.0,\"e\":1.0e19}"));
    EXPECT_EQ(jsonToString(doc.root()["d"]), "9007199254740992");
    EXPECT_EQ(doc.root()["d"].toJsonString(), "9007199254740992.000000");
    EXPECT_EQ(getJsonInt64(doc.root(), "d"), 9007199254740992LL);
    EXPECT_EQ(jsonToString(doc.root()["e"]), "10000000000000000000");
    EXPECT_EQ(doc.root()["e"].getUint64(), 10000000000000000000ULL);
    // 1.0e19 lies above the signed 64-bit maximum of about 9.22e18 but below the unsigned one of
    // about 1.84e19. The unsigned getter can return it, while the signed one gives the fallback
    // passed in.
    EXPECT_EQ(doc.root()["e"].getInt64(-1), -1);
}

}  // namespace
}  // namespace pellora
