/*
 * Checks how a URL is joined from a base, path pieces and query pairs, with calls that chain on
 * one builder. The full text puts the base in front, while the path and query can also be had
 * alone. Reading the text does not close the builder: more pieces may follow and show up in the
 * next reading.
 */
#include "core/util/UrlBuilder.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

TEST(UrlBuilderTest, NormalisesThePathBetweenBaseAndQuery) {
    UrlBuilder builder;
    builder.base = "https://api.example.com/";
    builder.appendPath("/api//docs/files/").addQuery("a", "1");
    EXPECT_EQ(builder.toString(), "https://api.example.com/api/docs/files?a=1");
    EXPECT_EQ(builder.pathAndQuery(), "/api/docs/files?a=1");
}

TEST(UrlBuilderTest, EmptyPathGivesASlash) {
    UrlBuilder builder;
    builder.base = "https://h.example";
    EXPECT_EQ(builder.toString(), "https://h.example/");
    builder.addQuery("x", 1);
    EXPECT_EQ(builder.toString(), "https://h.example/?x=1");
    UrlBuilder slashOnly;
    // A path made only of slashes counts as empty and gives the single slash.
    slashOnly.appendPath("///");
    EXPECT_EQ(slashOnly.pathAndQuery(), "/");
}

TEST(UrlBuilderTest, AppendsPathPieces) {
    UrlBuilder builder;
    builder.base = "https://h.example/root";
    // A null piece adds nothing, and the missing slash before "files" is supplied.
    builder.appendPath("files")
        .appendPath(static_cast<const char*>(nullptr))
        .appendPath("/")
        .appendPath(42LL);
    EXPECT_EQ(builder.toString(), "https://h.example/root/files/42");
    // The path changed after normalising: it is normalised again.
    builder.appendPath("//more/");
    EXPECT_EQ(builder.toString(), "https://h.example/root/files/42/more");
    // Pieces are joined as text without a separator: "-1/" lengthens "more" to "more-1", and only
    // its own slash keeps -5 apart.
    builder.appendPath(std::string("-1/")).appendPath(-5LL);
    EXPECT_EQ(builder.pathAndQuery(), "/files/42/more-1/-5");
}

TEST(UrlBuilderTest, QueryValuesOfEveryTypeAreAppendedUnescaped) {
    UrlBuilder builder;
    // Values go in raw, so the caller must escape them first: the ampersand in "a b&c" reads as
    // the start of another pair. A null text gives an empty value.
    builder.addQuery("s", std::string("a b&c"))
        .addQuery("c", "text")
        .addQuery("n", static_cast<const char*>(nullptr))
        .addQuery("l", -7L)
        .addQuery("i", 3)
        .addQuery("t", true)
        .addQuery("f", false)
        .addQuery("ll", 1LL << 40);
    EXPECT_EQ(builder.getQuery(), "?s=a b&c&c=text&n=&l=-7&i=3&t=true&f=false&ll=1099511627776");
}

TEST(UrlBuilderTest, OnlyOneTrailingSlashOfTheBaseIsDropped) {
    UrlBuilder builder;
    builder.base = "https://h.example//";
    builder.appendPath("x");
    EXPECT_EQ(builder.toString(), "https://h.example//x");
}

}  // namespace
}  // namespace pellora
