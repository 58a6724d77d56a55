/*
 * Checks the two ways an address can leave the application. open() is tried with a table of
 * addresses, and just those with a web scheme and a host may reach the desktop's URL handling,
 * which a capture object stands in for. openAsWritten() is tried with a copy of a small opener
 * program in a temporary folder: it must refuse each text that differs from the permitted launcher
 * address, and the program's record shows what it was given.
 */
#include "ui/DesktopUrlOpener.h"

#include "detect/ui/UrlCapture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <ostream>

namespace pellora::detect {
namespace {

// The office suite's launcher address as its launcher reads it.
const char kLauncher[] = "ubrdovi://type=openWebsite&jsStr=logintype:select|loginSrc:pellora";

struct Opening {
    const char* url;
    bool opened;
};

// GoogleTest finds this function by the type of its argument and names the address in its
// messages, where it would otherwise print the bytes of the struct.
void PrintTo(const Opening& opening, std::ostream* out) {
    *out << opening.url;
}

class DesktopUrlOpenerTest : public ::testing::TestWithParam<Opening> {};

// What reaches the desktop's services: web pages, never a local file or a program's scheme.
TEST_P(DesktopUrlOpenerTest, OpensOnlyWebPages) {
    const Opening& opening = GetParam();
    // The schemes to be refused are captured too, so that an address let through by mistake would
    // show up in the list of opened ones.
    test::UrlCapture desktop({"http", "https", "file", "ubrdovi", "javascript"});
    DesktopUrlOpener opener({QString::fromLatin1(kLauncher)});
    const QUrl url(QString::fromUtf8(opening.url));
    EXPECT_EQ(opener.open(url), opening.opened);
    EXPECT_EQ(desktop.opened, opening.opened ? QList<QUrl>{url} : QList<QUrl>{});
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, DesktopUrlOpenerTest,
    ::testing::Values(Opening{"https://help.example.test/hc/articles/43566?api_name=", true},
                      Opening{"http://help.example.test:8080/hc", true},
                      Opening{"HTTPS://Help.Example.Test/hc", true}, Opening{"https:///no-host", false},
                      Opening{"file:///etc/passwd", false}, Opening{"/etc/passwd", false},
                      Opening{"help.example.test/hc", false},
                      Opening{"ubrdovi:type=openWebsite&jsStr=logintype:select", false},
                      Opening{"javascript:alert(1)", false}));

// A file that can't be opened reads as empty, so a caller can poll for it before it exists.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The launcher's address reaches the desktop's opener program as its one argument, exactly as the
// launcher reads it; any other text never reaches the program.
TEST(DesktopUrlOpener, HandsTheLauncherAddressAsWrittenToTheOpenerProgram) {
    QTemporaryDir folder;
    const QString program = folder.filePath("xdg-open");
    ASSERT_TRUE(QFile::copy(QStringLiteral(DETECT_TEST_OPENER), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    test::UrlCapture desktop({"http", "https", "file", "ubrdovi"});
    DesktopUrlOpener opener({QString::fromLatin1(kLauncher)}, program);

    // The first four texts each differ from the permitted one in a single detail: an encoded bar,
    // the missing slashes, an upper-case scheme, a space at the end. Equality must therefore hold
    // character by character.
    for (const char* other : {"ubrdovi://type=openWebsite&jsStr=logintype:select%7CloginSrc:pellora",
                              "ubrdovi:type=openWebsite&jsStr=logintype:select|loginSrc:pellora",
                              "UBRDOVI://type=openWebsite&jsStr=logintype:select|loginSrc:pellora",
                              "ubrdovi://type=openWebsite&jsStr=logintype:select|loginSrc:pellora ",
                              "https://help.example.test/hc", "/etc/passwd", ""}) {
        EXPECT_FALSE(opener.openAsWritten(QString::fromUtf8(other))) << other;
    }
    EXPECT_TRUE(opener.openAsWritten(
        QStringLiteral("ubrdovi://type=openWebsite&jsStr=logintype:select|loginSrc:pellora")));
    const QString received = program + QStringLiteral(".received");
    // The program writes its record in a process of its own, so the test waits for the final
    // newline; a file that is there but only half written doesn't end the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return readAll(received).endsWith('\n'); }, 30000));
    EXPECT_EQ(readAll(received),
              QByteArray("ubrdovi://type=openWebsite&jsStr=logintype:select|loginSrc:pellora") + '\0' + '\n');
    EXPECT_TRUE(desktop.opened.isEmpty()) << "not through the desktop's URL handling";

    // Without the opener program nothing is opened.
    EXPECT_FALSE(DesktopUrlOpener({QString::fromLatin1(kLauncher)}, folder.filePath("none"))
                     .openAsWritten(QString::fromLatin1(kLauncher)));
}

}  // namespace
}  // namespace pellora::detect
