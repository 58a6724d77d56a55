/*
 * Checks how a JsonQtDocument fills and keeps its root value. Parsing, setObject and setArray
 * replace the root, which stays mutable and marked as the document's root each time, while a
 * failed parse keeps the earlier content. The owner recorded in the root is the document itself,
 * or the parent if one was given, and later additions are matched against it.
 */
#include "core/json/JsonQtDocument.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <string>

namespace pellora {
namespace {

constexpr std::uint32_t kRootFlags = JsonQtValue::kMutable | JsonQtValue::kDocumentRoot;

TEST(JsonQtDocument, StartsWithANullRootOwnedByItself) {
    const JsonQtDocument doc;
    EXPECT_TRUE(doc.root().isNull());
    EXPECT_EQ(doc.root().getOwner(), &doc);
    EXPECT_EQ(doc.root().getFlags(), kRootFlags);
    EXPECT_EQ(doc.parseError().error, QJsonParseError::NoError);
}

TEST(JsonQtDocument, SetObjectAndSetArrayReplaceTheRoot) {
    JsonQtDocument doc;
    ASSERT_TRUE(doc.parse("[1,2]"));
    doc.setObject();
    EXPECT_TRUE(doc.root().isObject());
    EXPECT_TRUE(doc.root().empty());
    EXPECT_EQ(doc.root().getFlags(), kRootFlags);
    // A member is added first, so that the empty array afterwards shows the old content was
    // dropped.
    doc.root().addMember("a", JsonQtValue(1), doc);
    doc.setArray();
    EXPECT_TRUE(doc.root().isArray());
    EXPECT_EQ(doc.root().toJsonString(), "[]");
    EXPECT_EQ(doc.root().getFlags(), kRootFlags);
}

TEST(JsonQtDocument, ParsesEveryInputForm) {
    JsonQtDocument doc;
    EXPECT_TRUE(doc.parse("{\"a\":[1,{\"b\":\"\xE4\xB8\xAD\"}]}"));
    EXPECT_EQ(doc.root().toJsonString(), "{\"a\":[1,{\"b\":\"\xE4\xB8\xAD\"}]}");
    EXPECT_EQ(doc.root().getFlags(), kRootFlags);
    EXPECT_EQ(doc.parseError().error, QJsonParseError::NoError);

    EXPECT_TRUE(doc.parse(std::string(" [ true , null ] ")));
    EXPECT_TRUE(doc.root().isArray());
    EXPECT_EQ(doc.root().size(), 2u);

    EXPECT_TRUE(doc.parse(QByteArray("{}")));
    EXPECT_TRUE(doc.root().isObject());
    EXPECT_TRUE(doc.root().empty());

    // A parsed root can be built on like any object.
    doc.root().addMember("k", JsonQtValue("v", doc), doc);
    EXPECT_EQ(doc.root().toJsonString(), "{\"k\":\"v\"}");
}

TEST(JsonQtDocument, FailedParseLeavesTheRootAsItWas) {
    // Besides broken syntax, the rows hold scalar roots, which are refused, and text after a
    // complete document. The last one has an explicit length of 10: seven bytes of valid JSON, a
    // NUL and "{}", so the parser sees what follows the NUL.
    const std::string failures[] = {
        "",
        "{\"a\":",
        "[1,",
        "{\"a\":1",
        "5",
        "\"text\"",
        "null",
        "{} x",
        "{'a':1}",
        "OK",
        "<?xml version=\"1.0\"?><r/>",
        std::string("{\"a\":1}\0{}", 10),
    };
    for (const std::string& text : failures) {
        SCOPED_TRACE(text);
        JsonQtDocument doc;
        // A good parse comes first, so there is content that the failed one could damage.
        ASSERT_TRUE(doc.parse("{\"keep\":[1,2]}"));
        EXPECT_FALSE(doc.parse(text));
        EXPECT_NE(doc.parseError().error, QJsonParseError::NoError);
        EXPECT_EQ(doc.root().toJsonString(), "{\"keep\":[1,2]}");
        EXPECT_EQ(doc.root().getFlags(), kRootFlags);
        EXPECT_EQ(doc.root().getOwner(), &doc);

        // A fresh document stays null.
        JsonQtDocument fresh;
        EXPECT_FALSE(fresh.parse(text));
        EXPECT_TRUE(fresh.root().isNull());
    }
    JsonQtDocument doc;
    // The cast selects the overload for C strings. A null pointer counts as a failed parse and
    // leaves the root null.
    EXPECT_FALSE(doc.parse(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(doc.root().isNull());
}

TEST(JsonQtDocument, ChildDocumentRootBelongsToTheParent) {
    JsonQtDocument parent;
    JsonQtDocument child(&parent);
    EXPECT_EQ(child.root().getOwner(), &parent);
    ASSERT_TRUE(child.parse("{\"a\":1}"));
    // Parsing replaces the root's content but must keep the parent as owner.
    EXPECT_EQ(child.root().getOwner(), &parent);
    EXPECT_EQ(child.root().getFlags(), kRootFlags);
}

TEST(JsonQtDocument, RootMovedOutLeavesTheDocumentUsable) {
    JsonQtDocument doc;
    ASSERT_TRUE(doc.parse("{\"a\":1}"));
    JsonQtValue taken;
    // Assigning from a non-const value moves it, so this line empties the document's root. The
    // taken value still names the document as its owner.
    taken = doc.root();
    EXPECT_EQ(taken.toJsonString(), "{\"a\":1}");
    EXPECT_EQ(taken.getOwner(), &doc);
    EXPECT_TRUE(doc.root().isNull());
    EXPECT_EQ(doc.root().getOwner(), &doc);
    ASSERT_TRUE(doc.parse("[3]"));
    EXPECT_EQ(doc.root().toJsonString(), "[3]");
}

}  // namespace
}  // namespace pellora
