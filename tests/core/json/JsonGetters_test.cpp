/*
 * Checks the conversions from a JsonQtValue to C++ types and the getters that find a member by key
 * and then convert it. Strict forms throw and the test compares the error text, while the Or forms
 * and the As getters are expected to fall back to a default or an empty text. Two fixtures each
 * hold a document: JsonConvert wraps one value per case in a small object, and JsonGetters parses
 * one object with a member of many kinds. Helpers turn a call's result or exception into a string,
 * so that success and failure can share one table of expectations.
 */
#include "core/json/JsonGetters.h"
#include "core/json/JsonQtDocument.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace pellora {
namespace {

// What a conversion gave: "=" and the value, or the failure.
template <typename T>
std::string outcomeOf(const std::function<T()>& action) {
    try {
        // Seventeen significant digits are enough to tell any two doubles apart, and boolalpha
        // makes a bool print as true while an integer prints as 1, so the text also shows which
        // type came back.
        std::ostringstream out;
        out << std::setprecision(17) << std::boolalpha << "=" << action();
        return out.str();
    } catch (const std::runtime_error& e) {
        // The runtime_error text is part of what the tests pin down. For the two standard
        // exceptions below only the kind is reported, because their what() text differs between
        // library implementations. Both derive from logic_error, so this handler does not catch
        // them.
        return std::string("error: ") + e.what();
    } catch (const std::invalid_argument&) {
        return "invalid_argument";
    } catch (const std::out_of_range&) {
        return "out_of_range";
    }
}

class JsonConvert : public ::testing::Test {
protected:
    // A read-only view of valueJson, the way record parsers see a member of an answer.
    JsonQtValue value(const std::string& valueJson) {
        // The value is wrapped in an object because a bare scalar is refused as a document: 12 is
        // parsed as {"v":12}. EXPECT is used since ASSERT needs a function that returns void.
        EXPECT_TRUE(doc_.parse("{\"v\":" + valueJson + "}")) << valueJson;
        return doc_.root()["v"];
    }

    JsonQtDocument doc_;
};

// In most tables expected is in the form outcomeOf gives, such as "=12" or "error: ...". The
// ToString table holds the bare text instead, without the "=" mark.
struct ConvertCase {
    std::string json;
    std::string expected;
};

// A text converts only if it is an optional sign and decimal digits from end to end, so blanks,
// exponents and hex are refused. Numbers lose their fraction toward zero (-1.9 gives -1) and
// booleans give 1 or 0. A number outside the int64 range is refused rather than wrapped:
// 9223372036854775808 is one above the maximum.
TEST_F(JsonConvert, ToInt64) {
    const std::string fails = "error: json can not convert to int64.";
    const ConvertCase cases[] = {
        {"\"12\"", "=12"},
        {"\"-3\"", "=-3"},
        {"\"+7\"", "=7"},
        {"\"007\"", "=7"},
        {"\"-9223372036854775808\"", "=-9223372036854775808"},
        {"\"1.5\"", fails},
        {"\"abc\"", fails},
        {"\" 12\"", fails},
        {"\"12 \"", fails},
        {"\"1e3\"", fails},
        {"\"0x10\"", fails},
        // Number texts without a value fail with the standard library's errors.
        {"\"\"", "invalid_argument"},
        {"\"-\"", "invalid_argument"},
        {"\"99999999999999999999\"", "out_of_range"},
        {"1.9", "=1"},
        {"-1.9", "=-1"},
        {"0.5", "=0"},
        {"true", "=1"},
        {"false", "=0"},
        {"9223372036854775807", "=9223372036854775807"},
        {"-9223372036854775808", "=-9223372036854775808"},
        {"9223372036854775808", fails},
        {"-9223372036854777856", fails},
        {"1e20", fails},
        {"null", fails},
        {"{}", fails},
        {"[1]", fails},
    };
    for (const ConvertCase& c : cases) {
        const JsonQtValue v = value(c.json);
        // The result type is spelled out because a lambda is not a std::function, so the template
        // argument cannot be deduced from it.
        EXPECT_EQ(outcomeOf<long long>([&] { return jsonToInt64(v); }), c.expected) << c.json;
        // The default's expectation comes from the same row: "=-3" loses its mark and is read as
        // -3, while every kind of failure, the standard library's errors included, must give -42.
        EXPECT_EQ(jsonToInt64Or(v, -42), c.expected[0] == '=' ? std::stoll(c.expected.substr(1)) : -42)
            << c.json;
    }
}

// The conversion goes through int64 and keeps the low 32 bits, with no range check of its own:
// 4294967301 is 2^32 + 5 and gives 5. This is also why the error text speaks of int64.
TEST_F(JsonConvert, ToIntNarrowsTheInt64) {
    const ConvertCase cases[] = {
        {"\"-12\"", "=-12"},
        {"2147483647", "=2147483647"},
        {"4294967301", "=5"},
        {"true", "=1"},
        {"\"x\"", "error: json can not convert to int64."},
        {"\"\"", "invalid_argument"},
    };
    for (const ConvertCase& c : cases) {
        const JsonQtValue v = value(c.json);
        EXPECT_EQ(outcomeOf<int>([&] { return jsonToInt(v); }), c.expected) << c.json;
    }
    EXPECT_EQ(jsonToIntOr(value("\"x\""), 9), 9);
    EXPECT_EQ(jsonToIntOr(value("\"\""), 9), 9);
    EXPECT_EQ(jsonToIntOr(value("\"31\""), 9), 31);
}

// The text form allows a point without digits before it (".5") but not without digits after it
// ("5."), and no exponent. The row with 400 zeros passes that form but lies far beyond the largest
// double, about 1.8e308, so it ends as out_of_range.
TEST_F(JsonConvert, ToDouble) {
    const std::string fails = "error: json can not convert to double.";
    const ConvertCase cases[] = {
        {"\".5\"", "=0.5"},
        {"\"-2.25\"", "=-2.25"},
        {"\"+3\"", "=3"},
        {"\"5.\"", fails},
        {"\"1e3\"", fails},
        {"\"1,5\"", fails},
        {"\"nan\"", fails},
        {"\"\"", "invalid_argument"},
        {"\"+\"", "invalid_argument"},
        {"\"-\"", "invalid_argument"},
        {"\"1" + std::string(400, '0') + "\"", "out_of_range"},
        {"2.5", "=2.5"},
        {"-7", "=-7"},
        {"true", "=1"},
        {"false", "=0"},
        {"null", fails},
        {"[]", fails},
        {"{}", fails},
    };
    for (const ConvertCase& c : cases) {
        const JsonQtValue v = value(c.json);
        EXPECT_EQ(outcomeOf<double>([&] { return jsonToDouble(v); }), c.expected) << c.json;
    }
    // A text refused by its form and an empty text, which fails with a different exception, both
    // end in the default.
    EXPECT_EQ(jsonToDoubleOr(value("\"5.\""), -1.5), -1.5);
    EXPECT_EQ(jsonToDoubleOr(value("\"\""), -1.5), -1.5);
    EXPECT_EQ(jsonToDoubleOr(value("\"0.25\""), -1.5), 0.25);
}

// Texts match true or false in any letter case, but only as a whole. Numbers are refused, even 1
// and 0, although the number conversions accept booleans in the other direction.
TEST_F(JsonConvert, ToBool) {
    const std::string fails = "error: json value is not a bool.";
    const ConvertCase cases[] = {
        {"true", "=true"},    {"false", "=false"}, {"\"TRUE\"", "=true"}, {"\"fAlSe\"", "=false"},
        {"\"true \"", fails}, {"\"tru\"", fails},  {"\"yes\"", fails},    {"\"\"", fails},
        {"1", fails},         {"0", fails},        {"null", fails},       {"{}", fails},
    };
    for (const ConvertCase& c : cases) {
        const JsonQtValue v = value(c.json);
        EXPECT_EQ(outcomeOf<bool>([&] { return jsonToBool(v); }), c.expected) << c.json;
    }
    // Both calls pass true as the default, so the second shows that "FALSE" is really read and not
    // replaced.
    EXPECT_TRUE(jsonToBoolOr(value("\"yes\""), true));
    EXPECT_FALSE(jsonToBoolOr(value("\"FALSE\""), true));
}

// Integral numbers print without decimals and others with six. Integral doubles below -2^63 are
// the exception: -9223372036854777856 is -(2^63 + 2048) and gets the decimals. A string gives its
// unescaped content, null gives an empty text, and a container is rendered compactly with its
// members sorted by key.
TEST_F(JsonConvert, ToString) {
    const ConvertCase cases[] = {
        {"3.5", "3.500000"},
        {"0.1", "0.100000"},
        {"-1.25", "-1.250000"},
        {"7", "7"},
        {"-7", "-7"},
        {"7.0", "7"},
        {"-0.0", "0"},
        {"2147483648", "2147483648"},
        {"4294967295", "4294967295"},
        {"1099511627776", "1099511627776"},
        {"-2147483649", "-2147483649"},
        {"9223372036854775808", "9223372036854775808"},
        {"18446744073709549568", "18446744073709549568"},
        {"1e20", "100000000000000000000"},
        {"-9223372036854777856", "-9223372036854777856.000000"},
        {"true", "true"},
        {"false", "false"},
        {"\"as \\\"is\\\"\"", "as \"is\""},
        {"null", ""},
        {"{ \"b\" : [ 1 , \"x\" ] , \"a\" : 2.5 }", "{\"a\":2.5,\"b\":[1,\"x\"]}"},
        {"[]", "[]"},
    };
    for (const ConvertCase& c : cases) {
        EXPECT_EQ(jsonToString(value(c.json)), c.expected) << c.json;
    }
}

TEST(JsonConvertLocale, NumbersIgnoreTheHostsNumericLocale) {
    // The name is copied into a string because a later setlocale call may overwrite the storage
    // the returned pointer refers to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // A null result means the locale is not available and the current one is unchanged, so
    // skipping here leaves nothing to restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    JsonQtDocument doc;
    ASSERT_TRUE(doc.parse("{\"n\":3.5,\"t\":\"0.5\"}"));
    const std::string number = jsonToString(doc.root()["n"]);
    const std::string rendered = doc.root()["n"].toJsonString();
    const double parsed = jsonToDouble(doc.root()["t"]);
    // The locale is put back before the results are compared, so a mismatch below does not leave
    // the decimal comma active for later tests.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(number, "3.500000");
    EXPECT_EQ(rendered, "3.500000");
    EXPECT_EQ(parsed, 0.5);
}

// --- member getters ----------------------------------------------------------------------------

class JsonGetters : public ::testing::Test {
protected:
    void SetUp() override {
        // Some members hold a kind other than their content suggests: "b" and "i" are texts that
        // read as a bool and a number. "z" is present but null, and the key "absent" is
        // deliberately not there.
        ASSERT_TRUE(
            doc_.parse("{\"s\":\"text\",\"n\":5,\"f\":2.5,\"z\":null,\"b\":\"True\",\"i\":\"-12\","
                       "\"arr\":[\"x\",\"y\",3,\"w\"],\"strs\":[\"p\",\"q\"],\"mixed\":[1,\"a\",true,null,{"
                       "\"k\":1},2.5],"
                       "\"obj\":{\"k\":1}}"));
    }

    const JsonQtValue& root() const { return doc_.root(); }

    JsonQtDocument doc_;
};

// Only runtime_error becomes text. Another exception type passes through and fails the test, and a
// call that returns normally gives the marker below, which matches no expected message.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no error>";
}

// A strict lookup reports a null member exactly like a missing one, and looking into a null value
// also counts as a missing key. Looking into an array or a text is a different error, about the
// kind.
TEST_F(JsonGetters, StrictMemberLookupFailures) {
    const std::string missing = "json object don't has the key!";
    EXPECT_EQ(errorOf([&] { getJsonMember(root(), nullptr); }), "Null key.");
    EXPECT_EQ(errorOf([&] { getJsonMember(root(), "absent"); }), missing);
    EXPECT_EQ(errorOf([&] { getJsonMember(root(), "z"); }), missing);
    EXPECT_EQ(errorOf([&] { getJsonMember(JsonQtValue::nullView(), "s"); }), missing);
    EXPECT_EQ(errorOf([&] { getJsonMember(root()["arr"], "s"); }), "must be json object or null!");
    EXPECT_EQ(errorOf([&] { getJsonMember(root()["s"], "s"); }), "must be json object or null!");
    // The null key is reported before the kind of json.
    EXPECT_EQ(errorOf([&] { getJsonMember(root()["arr"], nullptr); }), "Null key.");

    const JsonQtValue found = getJsonMember(root(), "obj");
    EXPECT_EQ(found.getFlags() & JsonQtValue::kReadOnlyView, JsonQtValue::kReadOnlyView);
    EXPECT_EQ(found.toJsonString(), "{\"k\":1}");

    EXPECT_EQ(getJsonArrayMember(root(), "strs").size(), 2u);
    EXPECT_EQ(errorOf([&] { getJsonArrayMember(root(), "obj"); }), "json is not a array.");
    EXPECT_EQ(errorOf([&] { getJsonArrayMember(root(), "z"); }), missing);
    EXPECT_EQ(errorOf([&] { getJsonArrayMember(root(), nullptr); }), "Null key.");
}

// The same situations that make the strict lookup throw, a wrong kind of host included, give a
// null value here.
TEST_F(JsonGetters, MemberOrNullNeverFails) {
    EXPECT_TRUE(getJsonMemberOrNull(root(), "z").isNull());
    EXPECT_TRUE(getJsonMemberOrNull(root(), "absent").isNull());
    EXPECT_TRUE(getJsonMemberOrNull(root()["arr"], "s").isNull());
    EXPECT_TRUE(getJsonMemberOrNull(root()["s"], "s").isNull());
    EXPECT_TRUE(getJsonMemberOrNull(JsonQtValue(), "s").isNull());
    EXPECT_EQ(getJsonMemberOrNull(root(), "n").getInt(), 5);
}

// These getters do a strict lookup and then convert, so a missing or null member gives the
// lookup's error and a present one of the wrong kind gives the conversion's. getJsonString demands
// a real string, whereas getJsonAsString turns the number 5 into "5".
TEST_F(JsonGetters, TypedStrictGetters) {
    EXPECT_EQ(getJsonString(root(), "s"), "text");
    EXPECT_EQ(errorOf([&] { getJsonString(root(), "n"); }), "json value is not a string.");
    EXPECT_EQ(errorOf([&] { getJsonString(root(), "z"); }), "json object don't has the key!");
    EXPECT_EQ(getJsonAsString(root(), "n"), "5");

    EXPECT_TRUE(getJsonBool(root(), "b"));
    EXPECT_EQ(errorOf([&] { getJsonBool(root(), "n"); }), "json value is not a bool.");
    EXPECT_EQ(errorOf([&] { getJsonBool(root(), "absent"); }), "json object don't has the key!");

    EXPECT_EQ(getJsonInt64(root(), "i"), -12);
    EXPECT_EQ(getJsonInt64(root(), "f"), 2);
    EXPECT_EQ(errorOf([&] { getJsonInt64(root(), "s"); }), "json can not convert to int64.");
    EXPECT_EQ(errorOf([&] { getJsonInt64(root(), nullptr); }), "Null key.");

    EXPECT_EQ(getJsonInt(root(), "n"), 5);
    EXPECT_EQ(errorOf([&] { getJsonInt(root(), "obj"); }), "json can not convert to int64.");
    EXPECT_EQ(getJsonDouble(root(), "f"), 2.5);
    EXPECT_EQ(errorOf([&] { getJsonDouble(root(), "s"); }), "json can not convert to double.");
}

TEST_F(JsonGetters, StringArrays) {
    // The vector starts with an entry to show that the getter appends and does not clear what the
    // caller already has.
    std::vector<std::string> out{"before"};
    getJsonStringArray(root(), "strs", out);
    EXPECT_EQ(out, (std::vector<std::string>{"before", "p", "q"}));

    out.clear();
    EXPECT_EQ(errorOf([&] { getJsonStringArray(root(), "arr", out); }), "json value is not a string.");
    // Elements are appended as they are read: "x" and "y" are already in the vector when the
    // number 3 throws, and "w" is not reached. A caller that catches the error is left with this
    // partial result.
    EXPECT_EQ(out, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(errorOf([&] { getJsonStringArray(root(), "s", out); }), "json is not a array.");
    EXPECT_EQ(errorOf([&] { getJsonStringArray(root(), "absent", out); }), "json object don't has the key!");

    out.clear();
    getJsonAsStringArray(root(), "mixed", out);
    // Every element yields one entry, with null as an empty text, so positions still match the
    // source array.
    EXPECT_EQ(out, (std::vector<std::string>{"1", "a", "true", "", "{\"k\":1}", "2.500000"}));
    out.clear();
    // A member that is no array, a missing key, a null key and a host that is no object all append
    // nothing and raise no error.
    getJsonAsStringArray(root(), "obj", out);
    getJsonAsStringArray(root(), "s", out);
    getJsonAsStringArray(root(), "absent", out);
    getJsonAsStringArray(root(), nullptr, out);
    getJsonAsStringArray(root()["arr"], "x", out);
    EXPECT_TRUE(out.empty());
}

TEST_F(JsonGetters, LenientGettersGiveTheDefault) {
    EXPECT_EQ(getJsonAsString(root(), "s"), "text");
    EXPECT_EQ(getJsonAsString(root(), "obj"), "{\"k\":1}");
    EXPECT_EQ(getJsonAsString(root(), "absent"), "");
    EXPECT_EQ(getJsonAsString(root(), "z"), "");
    EXPECT_EQ(getJsonAsString(root(), nullptr), "");
    EXPECT_EQ(getJsonAsString(root()["arr"], "s"), "");

    struct Case {
        const char* key;
        bool boolOr;
        int intOr;
        long long int64Or;
        double doubleOr;
    };
    // Defaults: false, -1, -2, -3.5.
    const Case cases[] = {
        {"b", true, -1, -2, -3.5},       {"i", false, -12, -12, -12.0},  {"n", false, 5, 5, 5.0},
        {"f", false, 2, 2, 2.5},         {"s", false, -1, -2, -3.5},     {"z", false, -1, -2, -3.5},
        {"absent", false, -1, -2, -3.5}, {nullptr, false, -1, -2, -3.5}, {"obj", false, -1, -2, -3.5},
    };
    // Each row runs one key through all four getters. For "i", the text "-12", the bool getter
    // falls back to false while the three number getters read -12.
    for (const Case& c : cases) {
        // The key can be null in one row, so a readable name is traced in its place.
        SCOPED_TRACE(c.key != nullptr ? c.key : "(null key)");
        EXPECT_EQ(getJsonBoolOr(root(), c.key, false), c.boolOr);
        EXPECT_EQ(getJsonIntOr(root(), c.key, -1), c.intOr);
        EXPECT_EQ(getJsonInt64Or(root(), c.key, -2), c.int64Or);
        EXPECT_EQ(getJsonDoubleOr(root(), c.key, -3.5), c.doubleOr);
    }
    // The table uses false as its bool default, which a failed read could not be told from. With
    // true, a missing member and the number member "n" are both seen to return the default.
    EXPECT_TRUE(getJsonBoolOr(root(), "absent", true));
    EXPECT_TRUE(getJsonBoolOr(root(), "n", true));
    EXPECT_FALSE(getJsonBoolOr(root(), "absent", false));
    EXPECT_EQ(getJsonInt64Or(root()["arr"], "n", 8), 8);
}

}  // namespace
}  // namespace pellora
