/*
 * Checks JsonQtValue, a value that carries its JSON content, a set of flags and the document it
 * belongs to. The flags separate values built in code, which can be changed and added to a
 * container, from read-only views of parsed data, and they also record which integer types a
 * number fits. Adding or assigning a value moves it out and leaves a null without flags, while
 * copy construction leaves its source alone. The tests follow a value through construction,
 * classification, lookup, building, moving, iteration and rendering.
 */
#include "core/json/JsonQtValue.h"
#include "core/json/JsonQtDocument.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pellora {
namespace {

constexpr std::uint32_t kMut = JsonQtValue::kMutable;
constexpr std::uint32_t kView = JsonQtValue::kReadOnlyView;
constexpr std::uint32_t kRoot = JsonQtValue::kDocumentRoot;
// This bit says the classification has been made, not that anything fits: 1e20 and all non-numbers
// carry it without a fit bit.
constexpr std::uint32_t kDone = JsonQtValue::kNumberClassified;
// Bits of a non-negative integer below 2^31.
constexpr std::uint32_t kSmall = 0xF0;

std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no error>";
}

// The result is a read-only view, since looking up a member does not hand out something that can
// be changed.
JsonQtValue parsedMember(JsonQtDocument& doc, const std::string& valueJson) {
    EXPECT_TRUE(doc.parse("{\"v\":" + valueJson + "}")) << valueJson;
    return doc.root().member("v");
}

// --- construction -----------------------------------------------------------------------------

TEST(JsonQtValueConstruction, FlagsOwnerAndValueOfEveryConstructor) {
    JsonQtDocument doc;

    const JsonQtValue plain;
    EXPECT_EQ(plain.getType(), JsonQtValue::Null);
    // A default-constructed value has no flags at all, not even the mutable one. Adding it to a
    // container is therefore refused, unlike a null made with JsonQtValue::Null.
    EXPECT_EQ(plain.getFlags(), 0u);
    EXPECT_EQ(plain.getOwner(), nullptr);

    const JsonQtValue flag(true);
    EXPECT_EQ(flag.getType(), JsonQtValue::Bool);
    EXPECT_EQ(flag.getFlags(), kMut);
    EXPECT_EQ(flag.toJsonString(), "true");

    const JsonQtValue small(-12);
    EXPECT_EQ(small.getType(), JsonQtValue::Number);
    // 0x50 marks a fit for int and int64. The unsigned types are missing because the value is
    // negative.
    EXPECT_EQ(small.getFlags(), kMut | kDone | 0x50u);
    EXPECT_EQ(small.getInt(), -12);

    const JsonQtValue big(5000000000LL);
    // 5000000000 is above 4294967295, so both 32-bit fits are missing and 0xC0 leaves int64 and
    // uint64.
    EXPECT_EQ(big.getFlags(), kMut | kDone | 0xC0u);
    EXPECT_EQ(big.getInt64(), 5000000000LL);

    const JsonQtValue text("h\xC3\xA9", doc);
    EXPECT_EQ(text.getType(), JsonQtValue::String);
    EXPECT_EQ(text.getFlags(), kMut);
    EXPECT_EQ(text.getOwner(), &doc);
    EXPECT_EQ(text.getString(), "h\xC3\xA9");

    const JsonQtValue nullText(static_cast<const char*>(nullptr), doc);
    // A null pointer gives an empty string and not a null value, so the default "x" is not used.
    EXPECT_EQ(nullText.getString("x"), "");

    // The length of 3 takes in the NUL, and the std::string constructor must keep the byte behind
    // it.
    const std::string withNul("a\0b", 3);
    const JsonQtValue whole(withNul, doc);
    EXPECT_EQ(whole.getString(), withNul);
    EXPECT_EQ(whole.getOwner(), &doc);

    const JsonQtValue undefinedView{QJsonValue(QJsonValue::Undefined)};
    // Qt tells undefined from null, but here an undefined value is turned into null on the way in.
    EXPECT_EQ(undefinedView.getType(), JsonQtValue::Null);
    EXPECT_TRUE(undefinedView.qtValue().isNull());
    EXPECT_EQ(undefinedView.getFlags(), kView | kDone);

    const JsonQtValue view{QJsonValue(7)};
    // Copying with a document is the way to turn a view into a value that can be added: the view
    // flag gives way to the mutable one, the owner is set, and the number bits are kept.
    const JsonQtValue copy(view, doc);
    EXPECT_EQ(copy.getFlags(), kMut | kDone | kSmall);
    EXPECT_EQ(copy.getOwner(), &doc);
    EXPECT_EQ(copy.getInt(), 7);
}

TEST(JsonQtValueConstruction, EmptyValueOfEveryKind) {
    struct Case {
        JsonQtValue::Type type;
        std::uint32_t numberBits;
        const char* rendered;
    };
    const Case cases[] = {
        {JsonQtValue::Null, 0, "null"},
        {JsonQtValue::Bool, 0, "false"},
        {JsonQtValue::Number, kSmall, "0.000000"},
        {JsonQtValue::Object, 0, "{}"},
        {JsonQtValue::Array, 0, "[]"},
        {JsonQtValue::String, 0, "\"\""},
    };
    for (const Case& c : cases) {
        const JsonQtValue value(c.type);
        EXPECT_EQ(value.getType(), c.type);
        // The empty number is 0, which fits all four integer types. The other kinds have no fit
        // bits but are still marked as classified.
        EXPECT_EQ(value.getFlags(), kMut | kDone | c.numberBits) << c.type;
        EXPECT_EQ(value.getOwner(), nullptr);
        EXPECT_EQ(value.toJsonString(), c.rendered);
        // Empty holds for these scalars too, not just for containers without entries.
        EXPECT_TRUE(value.empty());
    }
}

TEST(JsonQtValueConstruction, ProcessWideNullValues) {
    EXPECT_EQ(&JsonQtValue::nullValue(), &JsonQtValue::nullValue());
    EXPECT_EQ(&JsonQtValue::nullView(), &JsonQtValue::nullView());
    EXPECT_TRUE(JsonQtValue::nullValue().isNull());
    // The two shared nulls differ only in their flags: this one has none, while the other looks
    // like a classified read-only view.
    EXPECT_EQ(JsonQtValue::nullValue().getFlags(), 0u);
    EXPECT_TRUE(JsonQtValue::nullView().isNull());
    EXPECT_EQ(JsonQtValue::nullView().getFlags(), kView | kDone);
}

// --- number classification ---------------------------------------------------------------------

struct NumberCase {
    const char* json;  // as an answer would carry it
    // Read against the columns below, 0x10 stands for a fit in int, 0x20 in unsigned, 0x40 in
    // int64 and 0x80 in uint64. 0x08 says classified and 0x100 marks a number treated as not
    // integral.
    std::uint32_t bits;
    int asInt;  // with default -1 when the bit is missing
    unsigned asUint;
    long long asInt64;
    unsigned long long asUint64;
};

TEST(JsonQtValueNumbers, ClassificationAndFittingGettersAtTheBoundaries) {
    // These defaults, like the -1 used for the signed getters, match no number in the table, so a
    // returned default cannot be mistaken for a value.
    const unsigned noU = 77u;
    const unsigned long long noU64 = 88ull;
    // The rows sit on both sides of each type's limit. 2147483648 loses only the int bit and gives
    // 0xE8, and 4294967296 loses the unsigned bit too and gives 0xC8. 18446744073709549568 is 2^64
    // - 2048, the largest double below 2^64, so it is the last one to fit uint64. 5.0 counts as an
    // integer, because the value decides and not the spelling.
    const NumberCase cases[] = {
        {"0", 0xF8, 0, 0, 0, 0},
        {"-0.0", 0xF8, 0, 0, 0, 0},
        {"2147483647", 0xF8, 2147483647, 2147483647u, 2147483647LL, 2147483647ull},
        {"2147483648", 0xE8, -1, 2147483648u, 2147483648LL, 2147483648ull},
        {"4294967295", 0xE8, -1, 4294967295u, 4294967295LL, 4294967295ull},
        {"4294967296", 0xC8, -1, noU, 4294967296LL, 4294967296ull},
        {"9223372036854775807", 0xC8, -1, noU, 9223372036854775807LL, 9223372036854775807ull},
        // Beyond int64 Qt holds a double: 2^63 fits only unsigned 64 bits.
        {"9223372036854775808", 0x88, -1, noU, -1, 9223372036854775808ull},
        {"18446744073709549568", 0x88, -1, noU, -1, 18446744073709549568ull},
        {"18446744073709551616", 0x08, -1, noU, -1, noU64},
        {"1e20", 0x08, -1, noU, -1, noU64},
        {"-7", 0x58, -7, noU, -7, noU64},
        {"-2147483648", 0x58, -2147483647 - 1, noU, -2147483648LL, noU64},
        {"-2147483649", 0x48, -1, noU, -2147483649LL, noU64},
        {"-9223372036854775808", 0x48, -1, noU, -9223372036854775807LL - 1, noU64},
        // Integral doubles below -2^63 count as not integral.
        {"-9223372036854777856", 0x108, -1, noU, -1, noU64},
        {"1.5", 0x108, -1, noU, -1, noU64},
        {"-1.5", 0x108, -1, noU, -1, noU64},
        {"5.0", 0xF8, 5, 5u, 5, 5ull},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.json);
        JsonQtDocument doc;
        const JsonQtValue view = parsedMember(doc, c.json);
        EXPECT_EQ(view.getFlags(), kView | c.bits);
        EXPECT_EQ(view.getInt(-1), c.asInt);
        EXPECT_EQ(view.getUint(noU), c.asUint);
        EXPECT_EQ(view.getInt64(-1), c.asInt64);
        EXPECT_EQ(view.getUint64(noU64), c.asUint64);

        // The bits travel with the value.
        const JsonQtValue copy(view, doc);
        EXPECT_EQ(copy.getFlags(), kMut | c.bits);
    }
}

TEST(JsonQtValueNumbers, NonNumbersAreClassifiedWithoutFitBits) {
    // The text "12" is here on purpose: the value's own getters do not convert, so getInt returns
    // its default, whereas jsonToInt64 would read the digits.
    const QJsonValue values[] = {QJsonValue(true), QJsonValue(QStringLiteral("12")), QJsonValue(),
                                 QJsonValue(QJsonObject()), QJsonValue(QJsonArray())};
    for (const QJsonValue& v : values) {
        const JsonQtValue view(v);
        EXPECT_EQ(view.getFlags(), kView | kDone);
        EXPECT_EQ(view.getInt(3), 3);
        EXPECT_EQ(view.getUint64(4), 4u);
    }
    EXPECT_EQ(JsonQtValue(QJsonValue(QStringLiteral("x"))).getString("d"), "x");
    EXPECT_EQ(JsonQtValue(QJsonValue(5)).getString("d"), "d");
}

// --- object and array access -------------------------------------------------------------------

TEST(JsonQtValueAccess, MemberAccessByKind) {
    JsonQtDocument doc;
    ASSERT_TRUE(
        doc.parse("{\"obj\":{\"a\":1,\"n\":null},\"arr\":[1,2,3],\"s\":\"t\",\"num\":4,"
                  "\"b\":false,\"z\":null,\"eo\":{},\"ea\":[]}"));
    const JsonQtValue& root = doc.root();

    const JsonQtValue obj = root["obj"];
    EXPECT_EQ(obj.getFlags() & kView, kView);
    EXPECT_TRUE(obj.hasMember("a"));
    EXPECT_TRUE(obj.hasMember("n"));  // present although JSON null
    EXPECT_FALSE(obj.hasMember("b"));
    // The length limits how much of the name is compared, so "abc" with 1 looks for "a". This
    // allows names that are not terminated where they end.
    EXPECT_TRUE(obj.hasMember("abc", 1));  // only "a" counts
    EXPECT_EQ(obj.member("ab", 1).getInt(), 1);
    // A missing member reads as null. The hasMember calls above are what tells it from a member
    // that is present but null.
    EXPECT_TRUE(obj["missing"].isNull());
    EXPECT_EQ(obj.memberCount(), 2u);
    EXPECT_FALSE(obj.empty());

    // For lookups a null behaves like an object without members, so a chain through an absent or
    // null member does not throw.
    const JsonQtValue null = root["z"];
    EXPECT_FALSE(null.hasMember("a"));
    EXPECT_TRUE(null["a"].isNull());
    EXPECT_TRUE(null.empty());

    EXPECT_EQ(root["arr"].size(), 3u);
    EXPECT_FALSE(root["arr"].empty());
    EXPECT_TRUE(root["eo"].empty());
    EXPECT_TRUE(root["ea"].empty());
    // A number counts as empty although it holds 4.
    EXPECT_TRUE(root["num"].empty());

    // Arrays, texts, numbers and booleans refuse a lookup, since null is the one kind other than
    // an object that allows it.
    const char* const notObjects[] = {"arr", "s", "num", "b"};
    for (const char* key : notObjects) {
        SCOPED_TRACE(key);
        const JsonQtValue v = root[key];
        EXPECT_EQ(errorOf([&] { v.hasMember("a"); }), "must be json object or null!");
        EXPECT_EQ(errorOf([&] { v.member("a"); }), "must be json object or null!");
        EXPECT_EQ(errorOf([&] { v["a"]; }), "must be json object or null!");
        EXPECT_EQ(errorOf([&] { v.memberCount(); }), "must be json object!");
    }
    // Counting is stricter than looking up: null is refused here although it accepts hasMember.
    // The same goes for size() below, where "z" is among the refused kinds.
    EXPECT_EQ(errorOf([&] { null.memberCount(); }), "must be json object!");
    const char* const notArrays[] = {"obj", "s", "num", "b", "z"};
    for (const char* key : notArrays) {
        const JsonQtValue v = root[key];
        EXPECT_EQ(errorOf([&] { v.size(); }), "must be json array!") << key;
    }
}

// --- building ----------------------------------------------------------------------------------

TEST(JsonQtValueBuild, BuildsNestedContainersAndMovesAddedValuesOut) {
    JsonQtDocument doc;
    doc.setObject();
    JsonQtValue& root = doc.root();

    JsonQtValue list(JsonQtValue::Array);
    JsonQtValue one(1);
    // pushBack returns the list, so calls can be chained. The list has no owner until the first
    // addition, which gives it the document that was passed.
    list.pushBack(one, doc).pushBack(JsonQtValue(true), doc).pushBack(JsonQtValue("x", doc), doc);
    // The named value was moved into the list. It now has no flags, so adding it a second time
    // would be refused.
    EXPECT_TRUE(one.isNull());
    EXPECT_EQ(one.getFlags(), 0u);
    EXPECT_EQ(list.getOwner(), &doc);

    JsonQtValue inner(JsonQtValue::Object);
    inner.addMember("k", std::string("v\"q"), doc);
    root.addMember("list", list, doc)
        .addMember("inner", inner, doc)
        .addMember("n", JsonQtValue(JsonQtValue::Null), doc);
    EXPECT_TRUE(list.isNull());
    EXPECT_EQ(list.getFlags(), 0u);
    EXPECT_EQ(list.getOwner(), &doc);  // a moved-out value keeps its owner

    // Members come out sorted by name and not in the order they were added. The quote inside the
    // text is escaped here because it is rendered as part of a container.
    EXPECT_EQ(root.toJsonString(), "{\"inner\":{\"k\":\"v\\\"q\"},\"list\":[1,true,\"x\"],\"n\":null}");
    EXPECT_EQ(root.getFlags(), kMut | kRoot);
}

TEST(JsonQtValueBuild, SameNameReplacesTheMember) {
    JsonQtDocument doc;
    doc.setObject();
    // Both additions succeed, and the second replaces the first without an error, even with a
    // value of another kind.
    doc.root().addMember("a", JsonQtValue(1), doc).addMember("a", JsonQtValue("two", doc), doc);
    EXPECT_EQ(doc.root().memberCount(), 1u);
    EXPECT_EQ(doc.root().toJsonString(), "{\"a\":\"two\"}");
}

TEST(JsonQtValueBuild, PlainNullBecomesTheContainerAndTakesTheDocument) {
    JsonQtDocument doc;
    JsonQtValue object;
    // The first addition decides the kind: addMember makes an object of a plain null and pushBack
    // makes an array. The value also becomes mutable and takes the document as its owner.
    object.addMember("a", JsonQtValue(1), doc);
    EXPECT_TRUE(object.isObject());
    EXPECT_EQ(object.getFlags(), kMut);
    EXPECT_EQ(object.getOwner(), &doc);

    JsonQtValue array;
    array.pushBack(JsonQtValue(2), doc);
    EXPECT_TRUE(array.isArray());
    EXPECT_EQ(array.toJsonString(), "[2]");

    // A moved-from value starts over as a container.
    JsonQtValue target;
    target = object;
    EXPECT_TRUE(object.isNull());
    // The former object was emptied by the assignment above, so it can now become an array. Its
    // owner is still doc, which is why the same document must be passed.
    object.pushBack(JsonQtValue(3), doc);
    EXPECT_EQ(object.toJsonString(), "[3]");
    EXPECT_EQ(target.toJsonString(), "{\"a\":1}");
}

TEST(JsonQtValueBuild, RefusedAdditions) {
    JsonQtDocument doc;
    JsonQtDocument other;
    doc.setObject();
    ASSERT_TRUE(other.parse("{\"m\":{\"x\":1},\"e\":[]}"));

    // Value built for another document.
    EXPECT_EQ(errorOf([&] { doc.root().addMember("a", JsonQtValue("t", other), doc); }),
              "must be the same allocator!");
    // The array has no owner yet, so the refusal comes from the added text, which belongs to the
    // other document.
    EXPECT_EQ(errorOf([&] { JsonQtValue(JsonQtValue::Array).pushBack(JsonQtValue("t", other), doc); }),
              "must be the same allocator!");
    // This value belongs to doc but another document is passed.
    EXPECT_EQ(errorOf([&] { doc.root().addMember("a", JsonQtValue(1), other); }),
              "must be the same allocator!");

    // Adding the same value twice: the first addition moved it out.
    JsonQtValue once(1);
    doc.root().addMember("a", once, doc);
    EXPECT_EQ(errorOf([&] { doc.root().addMember("b", once, doc); }), "must be mutable!");
    // A plain null is not a built value.
    EXPECT_EQ(errorOf([&] { doc.root().addMember("b", JsonQtValue(), doc); }), "must be mutable!");
    // Views cannot be added; a mutable copy can.
    JsonQtValue view = other.root()["m"];
    EXPECT_EQ(errorOf([&] { doc.root().addMember("b", view, doc); }), "must be mutable!");
    // The copy takes doc as its owner and is mutable, which meets both conditions that the view
    // failed.
    doc.root().addMember("b", JsonQtValue(view, doc), doc);
    EXPECT_EQ(doc.root().toJsonString(), "{\"a\":1,\"b\":{\"x\":1}}");

    // Views cannot be changed.
    EXPECT_EQ(errorOf([&] { view.addMember("y", JsonQtValue(2), doc); }), "cannot modify ref value!");
    JsonQtValue arrayView = other.root()["e"];
    EXPECT_EQ(errorOf([&] { arrayView.pushBack(JsonQtValue(2), doc); }), "cannot modify ref value!");
    // The source is unchanged after the refused edits and also after the copy of "m" was added
    // elsewhere.
    EXPECT_EQ(other.root().toJsonString(), "{\"e\":[],\"m\":{\"x\":1}}");

    // Mutable values of the wrong kind.
    EXPECT_EQ(errorOf([&] { JsonQtValue(JsonQtValue::Array).addMember("a", JsonQtValue(1), doc); }),
              "must be json array or object!");
    EXPECT_EQ(errorOf([&] { JsonQtValue(JsonQtValue::Object).pushBack(JsonQtValue(1), doc); }),
              "must be json array or object!");
    EXPECT_EQ(errorOf([&] { JsonQtValue(5).addMember("a", JsonQtValue(1), doc); }),
              "must be json array or object!");
    // A fresh document's root is null until the document becomes an object or array.
    JsonQtDocument fresh;
    // This root is null but mutable, and it does not turn into a container by itself as a plain
    // null without flags does. Call setObject, setArray or parse first.
    EXPECT_EQ(errorOf([&] { fresh.root().addMember("a", JsonQtValue(1), fresh); }),
              "must be json array or object!");

    // A refused value stays usable.
    JsonQtValue kept("k", other);
    EXPECT_EQ(errorOf([&] { doc.root().addMember("k", kept, doc); }), "must be the same allocator!");
    // The checks run before the value is moved, so a refusal costs the caller nothing and the
    // value can still be added to a container of its own document.
    EXPECT_EQ(kept.getString(), "k");
    EXPECT_EQ(kept.getFlags(), kMut);
}

// A child's root belongs to the parent, so the parent must be passed when adding to it. Passing
// the child is refused, although the root was reached through the child.
TEST(JsonQtValueBuild, ChildDocumentBuildsForItsParent) {
    JsonQtDocument parent;
    JsonQtDocument child(&parent);
    child.setObject();
    EXPECT_EQ(child.root().getOwner(), &parent);
    EXPECT_EQ(errorOf([&] { child.root().addMember("a", JsonQtValue(1), child); }),
              "must be the same allocator!");
    child.root().addMember("a", JsonQtValue("p", parent), parent);
    EXPECT_EQ(child.root().toJsonString(), "{\"a\":\"p\"}");

    JsonQtDocument alone(nullptr);
    // A null parent is the same as none: the document then owns its root.
    EXPECT_EQ(alone.root().getOwner(), &alone);
}

// --- moving ------------------------------------------------------------------------------------

TEST(JsonQtValueMove, AssignmentMovesFlagsValueAndOwner) {
    JsonQtDocument a;
    JsonQtDocument b;
    JsonQtValue source("text", a);
    JsonQtValue target("old", b);
    // Assignment takes everything from its source, the owner too, so target changes from b to a.
    // The source is left null and without flags but keeps its owner.
    target = source;
    EXPECT_EQ(target.getString(), "text");
    EXPECT_EQ(target.getOwner(), &a);
    EXPECT_EQ(target.getFlags(), kMut);
    EXPECT_TRUE(source.isNull());
    EXPECT_EQ(source.getFlags(), 0u);
    EXPECT_EQ(source.getOwner(), &a);

    JsonQtValue& self = target;
    // Since assignment empties its source, assigning a value to itself must be recognised, or the
    // text would be lost.
    target = self;
    EXPECT_EQ(target.getString(), "text");
    EXPECT_EQ(target.getFlags(), kMut);

    JsonQtValue number(42);
    JsonQtValue moved(std::move(number));
    EXPECT_EQ(moved.getInt(), 42);
    EXPECT_EQ(moved.getFlags(), kMut | kDone | kSmall);
    // The moved-from state is defined: null, no flags.
    EXPECT_TRUE(number.isNull());
    EXPECT_EQ(number.getFlags(), 0u);

    // A plain copy shares the value and keeps both alive.
    const JsonQtValue copy(moved);
    EXPECT_EQ(copy.getFlags(), moved.getFlags());
    EXPECT_EQ(moved.getInt(), 42);
}

// --- iterators ---------------------------------------------------------------------------------

TEST(JsonQtValueIterators, EmptyRangesForEmptyContainersAndOtherKinds) {
    JsonQtDocument doc;
    ASSERT_TRUE(doc.parse("{\"ea\":[],\"eo\":{},\"n\":1,\"s\":\"x\",\"o\":{\"a\":1},\"a\":[1]}"));
    const JsonQtValue& root = doc.root();
    // The keys cover an empty array, kinds without elements and a missing member. Each must give
    // an empty range and not an error, so a loop needs no check of the kind first.
    const char* const noArrays[] = {"ea", "eo", "n", "s", "o", "missing"};
    for (const char* key : noArrays) {
        const JsonQtValue v = root[key];
        EXPECT_TRUE(v.begin() == v.end()) << key;
    }
    // Here the filled array takes the place of the filled object: an array has no members to walk,
    // just as an object has no elements.
    const char* const noObjects[] = {"ea", "eo", "n", "s", "a", "missing"};
    for (const char* key : noObjects) {
        const JsonQtValue v = root[key];
        EXPECT_TRUE(v.memberBegin() == v.memberEnd()) << key;
    }
}

TEST(JsonQtValueIterators, WalkElementsAndMembersInOrder) {
    JsonQtDocument doc;
    // "b" is written before "a" so that the walk below shows the members sorted by name.
    ASSERT_TRUE(doc.parse("{\"list\":[1,\"two\",[3],null],\"map\":{\"b\":2,\"a\":\"x\",\"\xC3\xA9\":true}}"));
    const JsonQtValue list = doc.root()["list"];

    std::vector<std::string> rendered;
    for (const JsonQtValue& element : list) {
        EXPECT_EQ(element.getFlags() & kView, kView);
        rendered.push_back(element.toJsonString());
    }
    // An element that is a lone number renders with six decimals, while the 3 inside the nested
    // array keeps its short form.
    EXPECT_EQ(rendered, (std::vector<std::string>{"1.000000", "\"two\"", "[3]", "null"}));

    JsonQtArrayIterator it = list.begin();
    // The postfix form returns the old position, so first still points at 1 while it has moved on
    // to "two".
    const JsonQtArrayIterator first = it++;
    EXPECT_EQ((*first).getInt(), 1);
    EXPECT_EQ(it.current(), QJsonValue(QStringLiteral("two")));
    // Copies move independently: advancing this one must leave the original where it was.
    JsonQtArrayIterator copy = it;
    ++copy;
    EXPECT_TRUE(copy != it);
    EXPECT_EQ((*it).getString(), "two");
    EXPECT_TRUE((*copy).isArray());

    std::vector<std::string> members;
    const JsonQtValue map = doc.root()["map"];
    for (JsonQtMemberIterator m = map.memberBegin(); m != map.memberEnd(); ++m) {
        members.push_back(m.name() + "=" + m.value().toJsonString());
        // name() gives the same key as key(), as UTF-8 instead of a QString.
        EXPECT_EQ(m.key(), QString::fromStdString(m.name()));
    }
    EXPECT_EQ(members, (std::vector<std::string>{"a=\"x\"", "b=2.000000", "\xC3\xA9=true"}));
}

TEST(JsonQtValueIterators, IteratorKeepsItsOwnCopyOfTheContainer) {
    JsonQtDocument doc;
    JsonQtValue list(JsonQtValue::Array);
    list.pushBack(JsonQtValue(1), doc).pushBack(JsonQtValue(2), doc);
    JsonQtArrayIterator it = list.begin();
    // The end is taken before the list changes, so it marks the end of two elements and must still
    // match the begin iterator afterwards.
    const JsonQtArrayIterator end = list.end();

    JsonQtValue object(JsonQtValue::Object);
    object.addMember("k", JsonQtValue(7), doc);
    const JsonQtMemberIterator member = object.memberBegin();

    // Changing or emptying the source does not disturb iterators already taken.
    list.pushBack(JsonQtValue(3), doc);
    JsonQtValue sink;
    // This empties the list, since assignment moves, and the next line does the same to the
    // object.
    sink = list;
    sink = object;
    std::vector<int> seen;
    for (; it != end; ++it) {
        seen.push_back((*it).getInt());
    }
    // The 3 is absent because it was added after the iterators were taken.
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(member.name(), "k");
    EXPECT_EQ(member.value().getInt(), 7);
}

// --- rendering ---------------------------------------------------------------------------------

TEST(JsonQtValueRender, ScalarsAndContainers) {
    JsonQtDocument doc;
    struct Case {
        JsonQtValue value;
        const char* expected;
    };
    // A number rendered on its own has six decimals, so 5 becomes 5.000000 and a third is rounded
    // to 0.333333. A lone string is put in quotes with nothing escaped, so its text need not be
    // valid JSON.
    Case cases[] = {
        {JsonQtValue(), "null"},
        {JsonQtValue(false), "false"},
        {JsonQtValue(5), "5.000000"},
        {JsonQtValue(-5LL), "-5.000000"},
        {JsonQtValue(QJsonValue(3.5)), "3.500000"},
        {JsonQtValue(QJsonValue(-0.125)), "-0.125000"},
        {JsonQtValue(QJsonValue(1.0 / 3)), "0.333333"},
        {JsonQtValue(QJsonValue(1e20)), "100000000000000000000.000000"},
        // Strings are not escaped.
        {JsonQtValue("say \"hi\"", doc), "\"say \"hi\"\""},
        {JsonQtValue("a\\b\nc\xE4\xB8\xAD", doc), "\"a\\b\nc\xE4\xB8\xAD\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.toJsonString(), c.expected);
    }
}

TEST(JsonQtValueRender, MemberContainerRendersOnItsOwnLikeTheRoot) {
    JsonQtDocument doc;
    const char* const text =
        "{ \"outer\" : { \"s\" : \"q\\\"\\u00e9\\n\", \"list\" : [ 1.5, -2, true, null, {} ] } }";
    ASSERT_TRUE(doc.parse(text));
    const std::string inner = "{\"list\":[1.5,-2,true,null,{}],\"s\":\"q\\\"\xC3\xA9\\n\"}";
    EXPECT_EQ(doc.root()["outer"].toJsonString(), inner);
    EXPECT_EQ(doc.root()["outer"]["list"].toJsonString(), "[1.5,-2,true,null,{}]");
    // The inner text appears unchanged within the root's, so a part rendered alone equals the same
    // part of the whole.
    EXPECT_EQ(doc.root().toJsonString(), "{\"outer\":" + inner + "}");

    // Rendering a member does not change the document it came from.
    EXPECT_EQ(doc.root()["outer"].memberCount(), 2u);
}

}  // namespace
}  // namespace pellora
