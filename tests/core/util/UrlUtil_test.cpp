/*
 * Checks the two percent-encoders, the search for a host in a text, and the split of a URL into
 * scheme and host. Both encoders are run over all 256 byte values and decoded back by Qt. The host
 * search is compared with a regular expression on random texts, then run on very long ones. It
 * looks for a dotted run of characters and does not parse the URL, which is why some expected
 * hosts are file names.
 */
#include "core/util/UrlUtil.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <random>
#include <regex>
#include <string>

namespace pellora {
namespace {

TEST(UrlEncodeTest, EncodesTheReservedBytes) {
    struct Case {
        // A std::string and not a C string, so that one case can carry a zero byte in its middle.
        std::string text;
        const char* expected;
    };
    // Escapes are made byte by byte in lowercase hex, so a two-byte UTF-8 letter becomes two of
    // them: c3 a9 gives "%c3%a9". The dot is escaped too, though marks such as ':' and '=' stay.
    const Case cases[] = {
        {"a.b", "a%2eb"},
        {"\xc3\xa9", "%c3%a9"},
        {"\xe4\xb8\xad", "%e4%b8%ad"},
        {"a=b", "a=b"},
        {"name@host:1;x,y$z", "name@host:1;x,y$z"},
        {"A-Z_a~!*()'", "A-Z_a~!*()'"},
        {" \"%&+/", "%20%22%25%26%2b%2f"},
        {"<>[\\]^`{|}", "%3c%3e%5b%5c%5d%5e%60%7b%7c%7d"},
        {"\x7f\x80\xff", "%7f%80%ff"},
        // Query and fragment marks and control bytes never pass into a URL raw.
        {"?", "%3f"},
        {"#", "%23"},
        {"\x01\n\r\x1f", "%01%0a%0d%1f"},
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(urlEncode(c.text), c.expected) << c.text;
    }
}

TEST(UrlEncodeTest, EveryByteIsEitherKeptOrEscapedAndDecodesBack) {
    const std::string kept = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_~!*()';:@=$,";
    std::string all;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        all += byte;
        const std::string encoded = urlEncode(byte);
        const bool expectKept = kept.find(static_cast<char>(b)) != std::string::npos;
        EXPECT_EQ(encoded == byte, expectKept) << "byte " << b;
        // The cast to unsigned char keeps bytes from 128 up from arriving as negative values where
        // char is signed.
        EXPECT_EQ(isUrlEscapedChar(static_cast<unsigned char>(b)), !expectKept) << "byte " << b;
        if (!expectKept) {
            EXPECT_EQ(encoded.size(), 3u);
            EXPECT_EQ(encoded.find_first_not_of("%0123456789abcdef"), std::string::npos) << encoded;
        }
    }
    // The round trip depends on '%' being escaped itself: left raw, a text such as "%41" would
    // decode to "A".
    const std::string encoded = urlEncode(all);
    const QByteArray decoded =
        QByteArray::fromPercentEncoding(QByteArray(encoded.data(), static_cast<qsizetype>(encoded.size())));
    EXPECT_EQ(decoded.toStdString(), all);
}

// A segment or query value keeps only letters, digits, '-', '_' and '=' as they are.
TEST(UrlEncodeTest, ComponentsKeepOnlyTheBytesNoServerSplitsAt) {
    // Narrower than the set urlEncode keeps: the marks ~!*()';:@$, are escaped here as well, and
    // only '-', '_' and '=' remain beside letters and digits.
    const std::string kept = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_=";
    std::string all;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        all += byte;
        const std::string encoded = urlEncodeComponent(byte);
        if (kept.find(static_cast<char>(b)) != std::string::npos) {
            EXPECT_EQ(encoded, byte) << "byte " << b;
        } else {
            EXPECT_EQ(encoded.size(), 3u) << "byte " << b;
            EXPECT_EQ(encoded[0], '%') << "byte " << b;
            EXPECT_EQ(encoded.find_first_not_of("%0123456789abcdef"), std::string::npos) << encoded;
        }
    }
    const std::string encoded = urlEncodeComponent(all);
    const QByteArray decoded =
        QByteArray::fromPercentEncoding(QByteArray(encoded.data(), static_cast<qsizetype>(encoded.size())));
    EXPECT_EQ(decoded.toStdString(), all);
    // urlEncode would leave the semicolon, comma and colon of this text as they are.
    EXPECT_EQ(urlEncodeComponent("41;x,y:z"), "41%3bx%2cy%3az");
    EXPECT_EQ(urlEncodeComponent("a.b~"), "a%2eb%7e");
}

TEST(UrlEncodeTest, UrlEncodeToAppendsUpToTheFirstNul) {
    std::string out = "q=";
    // The result is added behind the "q=" already there, and the 'c' after the zero byte is never
    // reached.
    urlEncodeTo("a b\0c", out);
    EXPECT_EQ(out, "q=a%20b");
    // A null text adds nothing and leaves the output as it was.
    urlEncodeTo(nullptr, out);
    EXPECT_EQ(out, "q=a%20b");
    urlEncodeTo("/x?", out);
    EXPECT_EQ(out, "q=a%20b%2fx%3f");
}

TEST(UrlHostTest, FindsTheFirstDottedRun) {
    struct Case {
        const char* url;
        const char* host;
    };
    // A host is one or more pieces of word characters or dashes, each closed by a dot, then a last
    // piece of word characters alone. So "x.y-" ends before the dash, "a.-b" has no valid last
    // piece, and in "a..b.c" the double dot breaks the run and the search begins again at "b.c". A
    // port stays out because the colon belongs to no piece.
    const Case cases[] = {
        {"https://www.example.com/path?q=1", "www.example.com"},
        {"http://192.168.1.10:8080/x", "192.168.1.10"},
        {"https://my-host.example-cdn.net:443/a.b", "my-host.example-cdn.net"},
        // A host without a dot: the first dotted run elsewhere is taken.
        {"http://fileserver:8080/files/report.pdf", "report.pdf"},
        {"http://localhost/", ""},
        {"", ""},
        {"abc.-def.ghi", "abc.-def.ghi"},
        {"x.y-", "x.y"},
        {"-a.b", "-a.b"},
        {"a..b.c", "b.c"},
        {"a.-b", ""},
        {"\xe4\xb8\xad.example.com", "example.com"},
        {"user@mail.example.org", "mail.example.org"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getUrlHost(c.url), c.host) << c.url;
    }
}

// The documented pattern, as the reference for the single-pass matcher.
TEST(UrlHostTest, AgreesWithThePatternOnRandomTexts) {
    // The lookahead has an empty alternative, so it holds everywhere: slashes are not required,
    // and the first dotted run in the text wins.
    const std::regex pattern("(?=//|)((\\w|-)+\\.)+\\w+", std::regex::ECMAScript);
    // The dot stands twice to make dotted runs more frequent.
    const std::string alphabet[] = {"a", "Z", "1", "_", "-", ".", ".", "/", ":", " ", "\xc3\xa9"};
    // The fixed seed, with plain modulo in place of a library distribution, gives the same texts
    // on every run, so a failure can be repeated.
    std::mt19937 generator(2024);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = static_cast<int>(generator() % 16);
        for (int n = 0; n < length; ++n) {
            text += alphabet[generator() % (sizeof alphabet / sizeof alphabet[0])];
        }
        std::smatch match;
        const bool found = std::regex_search(text, match, pattern);
        size_t position = 0;
        size_t length2 = 0;
        ASSERT_EQ(findUrlHost(text, position, length2), found) << '"' << text << '"';
        if (found) {
            EXPECT_EQ(position, static_cast<size_t>(match.position(0))) << '"' << text << '"';
            EXPECT_EQ(getUrlHost(text), match.str(0)) << '"' << text << '"';
        } else {
            EXPECT_EQ(getUrlHost(text), "") << '"' << text << '"';
        }
    }
}

TEST(UrlHostTest, LongTextsAreMatchedInOnePass) {
    // Over a million word characters without a dot: a matcher that began again at each position
    // would take time growing with the square of the length.
    const std::string noDots(1 << 20, 'a');
    EXPECT_EQ(getUrlHost(noDots), "");
    std::string dashes;
    // Each "-." is a valid piece, but no word character ever follows a dot, so the run stays open
    // to its end and still gives no host.
    for (int n = 0; n < 200000; ++n) {
        dashes += "-.";
    }
    EXPECT_EQ(getUrlHost(dashes), "");
    std::string dotted;
    // Here the whole text but for the final slash is one host, 600001 characters long.
    for (int n = 0; n < 200000; ++n) {
        dotted += "ab.";
    }
    dotted += "c/";
    EXPECT_EQ(getUrlHost(dotted), dotted.substr(0, dotted.size() - 1));
}

TEST(UrlOriginTest, ParsesSchemeAndHost) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
    };
    const Case cases[] = {
        {"  URL:HTTPS://Www.Example.COM/a  ", "https", "Www.Example.COM"},
        {"http://a.example/x", "http", "a.example"},
        {"\t\nurl:http://a.example", "http", "a.example"},
        {"svn+ssh://h.example", "svn+ssh", "h.example"},
        {"mailto:me@mail.example", "mailto", "mail.example"},
        {"Url:FTP:", "ftp", ""},
        {"#http://a.example", "", "a.example"},
        {"url:#x:y", "", ""},
        {"/dir:x/a.example", "", "a.example"},
        {"a/b:c", "", ""},
        {"1abc://x.example", "", "x.example"},
        {"ht tp://x.example", "", "x.example"},
        {"no scheme at all", "", ""},
        {"URL:", "", ""},
        {"", "", ""},
        {" \t\r\n", "", ""},
    };
    for (const Case& c : cases) {
        UrlOrigin origin;
        origin.parse(c.url);
        EXPECT_EQ(origin.scheme, c.scheme) << '"' << c.url << '"';
        EXPECT_EQ(origin.host, c.host) << '"' << c.url << '"';
    }
    UrlOrigin reused;
    reused.parse("https://a.example");
    // The second text has no scheme, so "https" from the first call must be cleared and not
    // carried over.
    reused.parse("b.example");
    EXPECT_EQ(reused.scheme, "");
    EXPECT_EQ(reused.host, "b.example");
}

TEST(UrlOriginTest, ValidSchemes) {
    struct Case {
        const char* scheme;
        bool valid;
    };
    // The first character must be an ASCII letter; after it digits, '+', '-' and '.' are allowed
    // too. The underscore and the bytes of non-ASCII letters are refused.
    const Case cases[] = {{"", false},         {"a", true},         {"A1+-.", true}, {"1a", false},
                          {"+a", false},       {"a b", false},      {"a_b", false},  {"http", true},
                          {"\xc3\xa9", false}, {"h\xc3\xa9", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(isValidUrlScheme(c.scheme), c.valid) << c.scheme;
    }
}

}  // namespace
}  // namespace pellora
