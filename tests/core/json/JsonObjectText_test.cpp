// The object text written member by member against what Qt writes for the same object: request
// bodies go out as Qt wrote them before, byte for byte.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <random>
#include <string>
#include <vector>

#include "core/json/JsonObjectText.h"
#include "core/json/JsonQtDocument.h"
#include "core/json/JsonQtValue.h"

namespace pellora {
namespace {

// The explicit length keeps NUL bytes inside the text, and fromUtf8 puts replacement characters
// where the bytes are not valid UTF-8.
QString utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string qtText(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Both writers fed the same members.
struct Pair {
    JsonObjectText ours;
    QJsonObject qt;

    // Both writers get the name as a C string and so cut it at the same NUL, while the value is
    // passed with its full length.
    void text(const std::string& name, const std::string& value) {
        ours.addText(name.c_str(), value);
        qt.insert(QString::fromUtf8(name.c_str()), utf8(value));
    }
    void expectSame(const std::string& what) const { EXPECT_EQ(ours.text(), qtText(qt)) << what; }
};

TEST(JsonObjectText, EveryAsciiByteIsEscapedAsQtEscapesIt) {
    // The byte sits between two letters, so a NUL or control character is tested inside a text and
    // not at its end.
    for (int c = 0; c < 0x80; ++c) {
        Pair pair;
        pair.text("v", std::string("a") + static_cast<char>(c) + "b");
        pair.expectSame("byte " + std::to_string(c));
    }
}

TEST(JsonObjectText, TextsOfEveryKindMatchQt) {
    const std::vector<std::string> texts = {
        "",
        "plain",
        "quote \" and backslash \\ and slash /",
        "\b\f\n\r\t\x01\x1f\x7f",
        std::string("nul\0inside", 10),
        "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",  // é, €, an emoji
        "\xff\xfe broken \xc3 utf-8 \xed\xa0\x80",          // invalid sequences and a surrogate
        "\xe2\x80\xa8 line separator",
    };
    for (const std::string& text : texts) {
        Pair pair;
        pair.text("t", text);
        // The same text also serves as a name, which covers escaping on that side. The one with a
        // NUL becomes the name "nul", and the empty text becomes an empty name.
        pair.text(text, "as a name");
        pair.expectSame(text);
    }
}

TEST(JsonObjectText, MembersFollowQtsOrderAndALaterOneReplaces) {
    Pair pair;
    // The last two non-ASCII names separate two possible orders. U+FF41 sorts before the emoji
    // U+1F600 by UTF-8 bytes, but after it by the UTF-16 units Qt compares, where the emoji starts
    // with 0xD83D.
    for (const char* name : {"b", "a", "B", "_x", "a1", "aa", "Z", "0", "\xc3\xa9", "\xef\xbd\x81",
                             "\xf0\x9f\x98\x80", "a", "z"}) {
        pair.text(name, std::string("value of ") + name);
    }
    pair.text("b", "replaced");
    pair.expectSame("order");

    // A name ends at its first NUL, as Qt reads a C string.
    JsonObjectText cut;
    cut.addBool(std::string("ab\0cd", 5).c_str(), true);
    EXPECT_EQ(cut.text(), "{\"ab\":true}");
}

TEST(JsonObjectText, RandomMembersMatchQt) {
    // The fixed seed makes the engine give the same sequence on every run, so a failing round can
    // be repeated.
    std::mt19937 random(20);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 12);
    for (int round = 0; round < 200; ++round) {
        Pair pair;
        for (int member = 0; member < 5; ++member) {
            std::string name;
            std::string value;
            // The length is drawn once per member, so name and value have equal byte counts. A
            // draw of zero gives an empty name, and repeated names within a round replace each
            // other.
            for (int i = length(random); i > 0; --i) {
                // Mostly ASCII, sometimes any byte.
                name += static_cast<char>(round % 4 == 0 ? byte(random) : 0x20 + byte(random) % 0x5f);
                // Even rounds keep values below 0x80, and odd ones allow any byte and so produce
                // broken UTF-8. Names take any byte in every fourth round and otherwise stay
                // within 0x20 to 0x7e.
                value += static_cast<char>(byte(random) % (round % 2 == 0 ? 0x80 : 0x100));
            }
            pair.text(name, value);
        }
        pair.expectSame("round " + std::to_string(round));
    }
}

TEST(JsonObjectText, OtherValuesMatchQt) {
    JsonObjectText ours;
    QJsonObject qt;
    ours.addBool("yes", true);
    qt.insert("yes", true);
    ours.addBool("no", false);
    qt.insert("no", false);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through double would
    // show. The minimum is written as a subtraction because its positive digits do not fit in a
    // long long.
    for (long long number : {0LL, -1LL, 42LL, 9007199254740993LL, -9223372036854775807LL - 1}) {
        const std::string name = "n" + std::to_string(number);
        ours.addNumber(name.c_str(), number);
        qt.insert(QString::fromStdString(name), static_cast<qint64>(number));
    }
    ours.addNumberArray("numbers", {3, -2, 1});
    qt.insert("numbers", QJsonArray{3, -2, 1});
    ours.addNumberArray("none", {});
    qt.insert("none", QJsonArray());
    ours.addTextArray("texts", {"a\"b", "\xc3\xa9", ""});
    qt.insert("texts", QJsonArray{"a\"b", utf8("\xc3\xa9"), ""});
    // One object is written per value, each with the same single key.
    ours.addObjectArray("objects", "id", {"1", "x\ny"});
    qt.insert("objects", QJsonArray{QJsonObject{{"id", "1"}}, QJsonObject{{"id", "x\ny"}}});

    JsonQtDocument document;
    ASSERT_TRUE(document.parse(std::string("{\"d\":1.5,\"e\":[1e300,null,{\"k\":\"v\"}],\"s\":\"t\"}")));
    // A nested value must come out in Qt's number form, 1.5, and not in the six-decimal form
    // toJsonString gives a lone number.
    ours.addValue("nested", document.root());
    qt.insert("nested", document.root().qtValue());
    ours.addValue("null", JsonQtValue());
    qt.insert("null", QJsonValue());

    EXPECT_EQ(ours.text(), qtText(qt));
    EXPECT_EQ(JsonObjectText().text(), "{}");
}

}  // namespace
}  // namespace pellora
