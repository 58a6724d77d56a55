/*
 * Pins down the edge cases of the text helpers, largely through tables of input and expected
 * result: comparing, parsing numbers, rendering values, trimming, splitting and converting
 * encodings. Case and white space are handled as ASCII, so the bytes of UTF-8 letters must come
 * through unchanged. Null, empty and out-of-range arguments have defined results instead of being
 * errors. The tests are independent of each other; the one piece of global state they touch is the
 * numeric locale, which its test puts back before checking anything.
 */
#include "core/util/TextUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace pellora {
namespace {

// The count alone bounds the comparison: "ABC" and "abd" are equal for n = 2 and differ for n = 3.
// Two null pointers are equal even with n = 3, a null and a text are not, and n = 0 makes
// different texts equal.
TEST(TextUtilTest, EqualsNoCaseNComparesBytesIgnoringAsciiCaseOnly) {
    static const char kShared[] = "Same";
    struct Case {
        const char* a;
        const char* b;
        unsigned n;
        bool expected;
    };
    const Case cases[] = {
        {kShared, kShared, 4, true},
        {nullptr, nullptr, 3, true},
        {nullptr, "x", 1, false},
        {"x", nullptr, 1, false},
        {"ABC", "abc", 3, true},
        {"ABC", "abd", 2, true},
        {"ABC", "abd", 3, false},
        {"x", "y", 0, true},
        // '@' and '`' differ by the case bit but are not letters.
        {"@", "`", 1, false},
        {"[", "{", 1, false},
        // A NUL does not end the comparison.
        {"a\0b", "A\0c", 3, false},
        {"a\0b", "A\0B", 3, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(equalsNoCaseN(c.a, c.b, c.n), c.expected)
            << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)") << " n=" << c.n;
    }
}

TEST(TextUtilTest, EqualsNoCaseAtAndEqualsNoCase) {
    // The whole pattern must match at the offset, but the text may go on after it, here with ":
    // json".
    EXPECT_TRUE(equalsNoCaseAt("X-Content-Type: json", 2, "CONTENT-type"));
    EXPECT_FALSE(equalsNoCaseAt("X-Content-Type: json", 1, "CONTENT-type"));
    // An empty pattern matches up to and including the end of the text, so offset 3 of "abc" is
    // accepted and 4 is not.
    EXPECT_TRUE(equalsNoCaseAt("abc", 3, ""));
    EXPECT_FALSE(equalsNoCaseAt("abc", 4, ""));
    // The pattern would run past the end here: "C" matches at offset 2, but nothing is left for
    // "D".
    EXPECT_FALSE(equalsNoCaseAt("abc", 2, "CD"));
    EXPECT_FALSE(equalsNoCaseAt("ab", 0, "abc"));

    EXPECT_TRUE(equalsNoCase("MiXeD", "mixed"));
    EXPECT_TRUE(equalsNoCase("", ""));
    EXPECT_FALSE(equalsNoCase("abc", "abcd"));
    EXPECT_FALSE(equalsNoCase("abcd", "abc"));
}

TEST(TextUtilTest, TrueAndFalseTextsAreExactWordsInAnyCase) {
    EXPECT_TRUE(isTrueText("TRUE"));
    EXPECT_TRUE(isTrueText("tRuE"));
    // The text is not trimmed first, and a number does not stand for a truth value.
    EXPECT_FALSE(isTrueText("true "));
    EXPECT_FALSE(isTrueText(" true"));
    EXPECT_FALSE(isTrueText("1"));
    EXPECT_FALSE(isTrueText(""));
    EXPECT_TRUE(isFalseText("FaLsE"));
    EXPECT_FALSE(isFalseText("false\n"));
    EXPECT_FALSE(isFalseText("true"));
}

TEST(TextUtilTest, StartsWithIsCaseSensitiveAndAcceptsEmptyPrefixes) {
    EXPECT_TRUE(startsWith("abc", "ab"));
    EXPECT_TRUE(startsWith("abc", "abc"));
    EXPECT_FALSE(startsWith("abc", "AB"));
    EXPECT_FALSE(startsWith("ab", "abc"));
    // A null prefix counts as an empty one, which every text starts with.
    EXPECT_TRUE(startsWith("abc", nullptr));
    EXPECT_TRUE(startsWith("abc", ""));
    EXPECT_TRUE(startsWith("", ""));
    EXPECT_FALSE(startsWith("", "a"));
}

TEST(TextUtilTest, RemoveCharRemovesEveryOccurrence) {
    std::string text = "a-b--c-";
    EXPECT_TRUE(removeChar(text, '-'));
    EXPECT_EQ(text, "abc");
    // The result tells whether anything was removed, so a second pass over the same text answers
    // false.
    EXPECT_FALSE(removeChar(text, '-'));
    EXPECT_EQ(text, "abc");
    std::string only = "///";
    EXPECT_TRUE(removeChar(only, '/'));
    EXPECT_EQ(only, "");
}

// White space and one sign may come before the digits, and parsing stops at the first character
// that does not fit: "  -17x" gives -17 and "3.9" gives 3. Without digits the result is 0, so it
// cannot be told from a real "0".
TEST(TextUtilTest, StringToIntTakesLeadingDigits) {
    struct Case {
        const char* text;
        int64_t expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"  -17x", -17},
        {"+5", 5},
        {"3.9", 3},
        {"abc", 0},
        {"", 0},
        {"x12", 0},
        {"0", 0},
        {"\t\n 8", 8},
        {"12345678901234", 12345678901234LL},
        {"-0", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stringToInt64(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(stringToInt("  -17x"), -17);
    EXPECT_EQ(stringToInt("2147483647"), INT_MAX);
    EXPECT_EQ(stringToInt("-2147483648"), INT_MIN);
    // Out of range saturates instead of wrapping around to an unrelated number.
    EXPECT_EQ(stringToInt("99999999999"), INT_MAX);
    // This value fits into 64 bits, so the clamping has to be done against the range of int, not
    // just that of int64_t.
    EXPECT_EQ(stringToInt("-99999999999"), INT_MIN);
}

TEST(TextUtilTest, ToInt64ListKeepsOrder) {
    const std::vector<int64_t> expected = {1, -2, 0, 3000000000LL};
    // An entry that is no number becomes 0 instead of being dropped, so positions in the list
    // still match the input. The last entry does not fit into 32 bits.
    EXPECT_EQ(toInt64List({"1", "-2", "x", "3000000000"}), expected);
    EXPECT_TRUE(toInt64List({}).empty());
}

TEST(TextUtilTest, ToStringRendersEachType) {
    EXPECT_EQ(toString(std::numeric_limits<long long>::min()), "-9223372036854775808");
    EXPECT_EQ(toString(std::numeric_limits<unsigned long long>::max()), "18446744073709551615");
    EXPECT_EQ(toString(-1L), "-1");
    // Expects a 64-bit unsigned long, as on 64-bit Linux.
    EXPECT_EQ(toString(std::numeric_limits<unsigned long>::max()), "18446744073709551615");
    EXPECT_EQ(toString(INT_MIN), "-2147483648");
    EXPECT_EQ(toString(UINT_MAX), "4294967295");
    EXPECT_EQ(toString(1.5), "1.500000");
    EXPECT_EQ(toString(-0.25), "-0.250000");
    // Doubles get exactly six decimals and no exponent, so a value this small is rendered as zero.
    EXPECT_EQ(toString(1e-9), "0.000000");
    EXPECT_EQ(toString(true), "true");
    EXPECT_EQ(toString(false), "false");
    // A literal must be taken as text: its built-in conversion to bool would win over one to
    // std::string and give "true".
    EXPECT_EQ(toString("text"), "text");
    EXPECT_EQ(toString(static_cast<const char*>(nullptr)), "");
}

TEST(TextUtilTest, ToStringOfHugeDoubleIsComplete) {
    const std::string text = toString(1e300);
    ASSERT_GT(text.size(), 300u);
    const size_t point = text.find('.');
    ASSERT_NE(point, std::string::npos);
    // 1e300 has 301 digits before the point, so with ".000000" the text is 308 characters long. A
    // small fixed buffer would cut it off.
    EXPECT_EQ(point, 301u);
    EXPECT_EQ(text.substr(point), ".000000");
    EXPECT_EQ(text.find_first_not_of("0123456789"), point);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), 1e300);
}

TEST(TextUtilTest, ToStringOfDoubleIgnoresTheHostsNumericLocale) {
    // The name is copied because a later setlocale call may overwrite the string it returned.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    // Both texts are made while the decimal comma is in force and checked after the old locale is
    // back, so a failure cannot leave the comma to later tests.
    const std::string half = toString(-2.5);
    const std::string huge = toString(1e300);
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(half, "-2.500000");
    EXPECT_EQ(huge.substr(huge.size() - 7), ".000000");
}

TEST(TextUtilTest, TrimRemovesOuterWhiteSpaceOnly) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"   ", ""},
        {"", ""},
        {"  a b  ", "a b"},
        {"  ab", "ab"},
        {"ab  ", "ab"},
        {"\t\n\v\f\rx\r\n", "x"},
        {"x", "x"},
        {"a  b", "a  b"},
        // Bytes of UTF-8 letters are never white space.
        {"\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trim(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(TextUtilTest, IsEmptyTextWithAndWithoutBlanks) {
    // The flag decides whether a text of nothing but white space counts as empty.
    EXPECT_TRUE(isEmptyText("", false));
    EXPECT_FALSE(isEmptyText(" ", false));
    EXPECT_TRUE(isEmptyText("", true));
    EXPECT_TRUE(isEmptyText(" \t\r\n", true));
    EXPECT_FALSE(isEmptyText(" a ", true));
}

// A separator ends a piece rather than opening the next one. So "a;b;" has two pieces, ";" has one
// empty piece and "" has none, while an empty piece at the front or in the middle is kept.
TEST(TextUtilTest, SplitStringBehavesLikeGetline) {
    struct Case {
        std::string text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a;b;", {"a", "b"}}, {"a;;b", {"a", "", "b"}}, {"", {}},         {";", {""}},
        {";a", {"", "a"}},    {"abc", {"abc"}},         {";;", {"", ""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> pieces;
        splitString(c.text, ';', pieces);
        EXPECT_EQ(pieces, c.expected) << '"' << c.text << '"';
    }
    // Pieces are added behind what the vector already holds, so a caller that reuses one must
    // clear it first.
    std::vector<std::string> appended = {"kept"};
    splitString("x,y", ',', appended);
    EXPECT_EQ(appended, (std::vector<std::string>{"kept", "x", "y"}));
}

TEST(TextUtilTest, ToLowerRangeClipsToText) {
    // The arguments are a start and a count: 1 and 3 pick "ell". A count that is too large is cut
    // to the text, and a start at or behind the end gives "".
    EXPECT_EQ(toLowerRange("HeLLo", 1, 3), "ell");
    EXPECT_EQ(toLowerRange("HeLLo", 3, 100), "lo");
    EXPECT_EQ(toLowerRange("HeLLo", 0, 0), "");
    EXPECT_EQ(toLowerRange("HeLLo", 5, 1), "");
    EXPECT_EQ(toLowerRange("HeLLo", 9, 1), "");
    EXPECT_EQ(toLowerRange("\xc3\x84X", 0, 3), "\xc3\x84x");
}

TEST(TextUtilTest, WideAndLocalConversions) {
    const std::string utf8 = "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80";  // a, e acute, a CJK letter, an emoji
    // The four characters take 1, 2, 3 and 4 bytes in UTF-8. With the 32-bit wchar_t of Linux each
    // is one element, the emoji included.
    const std::wstring wide = L"a\u00e9\u4e2d\U0001F600";
    EXPECT_EQ(utf8ToWide(utf8), wide);
    EXPECT_EQ(utf8ToWide(utf8.c_str()), wide);
    EXPECT_EQ(wideToUtf8(wide), utf8);
    EXPECT_EQ(utf8ToWide(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(utf8ToWide(""), L"");
    EXPECT_EQ(utf8ToWide(std::string()), L"");
    EXPECT_EQ(wideToUtf8(L""), "");
    // The local 8-bit encoding is UTF-8 on Linux.
    EXPECT_EQ(utf8ToLocal8Bit(utf8), utf8);
    EXPECT_EQ(local8BitToUtf8(utf8), utf8);
}

}  // namespace
}  // namespace pellora
