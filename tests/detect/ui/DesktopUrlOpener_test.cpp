#include "ui/DesktopUrlOpener.h"

#include "detect/ui/UrlCapture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace pellora::detect {
namespace {

struct Opening {
    const char* url;
    QStringList programSchemes;
    bool opened;
};

void PrintTo(const Opening& opening, std::ostream* out) {
    *out << opening.url << " with [" << opening.programSchemes.join(',').toStdString() << "]";
}

class DesktopUrlOpenerTest : public ::testing::TestWithParam<Opening> {};

// What reaches the desktop: web pages and the named programs' schemes, never a local file.
TEST_P(DesktopUrlOpenerTest, OpensOnlyPagesAndNamedSchemes) {
    const Opening& opening = GetParam();
    test::UrlCapture desktop({"http", "https", "file", "ubrdovi", "ubrdovi-evil", "javascript"});
    DesktopUrlOpener opener(opening.programSchemes);
    const QUrl url(QString::fromUtf8(opening.url));
    EXPECT_EQ(opener.open(url), opening.opened);
    EXPECT_EQ(desktop.opened, opening.opened ? QList<QUrl>{url} : QList<QUrl>{});
}

const char kLauncher[] = "ubrdovi:type=openWebsite&jsStr=logintype:select|loginSrc:pellora";

INSTANTIATE_TEST_SUITE_P(
    Addresses, DesktopUrlOpenerTest,
    ::testing::Values(Opening{"https://help.example.test/hc/articles/43566?api_name=", {}, true},
                      Opening{"http://help.example.test:8080/hc", {}, true},
                      Opening{"HTTPS://Help.Example.Test/hc", {}, true},
                      Opening{"https:///no-host", {}, false}, Opening{"file:///etc/passwd", {}, false},
                      Opening{"file:///etc/passwd", {"file"}, false}, Opening{"/etc/passwd", {}, false},
                      Opening{"help.example.test/hc", {}, false}, Opening{kLauncher, {}, false},
                      Opening{kLauncher, {"ubrdovi"}, true}, Opening{kLauncher, {"UBRDOVI"}, true},
                      Opening{"ubrdovi-evil:type=openWebsite", {"ubrdovi"}, false},
                      Opening{"javascript:alert(1)", {"ubrdovi"}, false}));

}  // namespace
}  // namespace pellora::detect
