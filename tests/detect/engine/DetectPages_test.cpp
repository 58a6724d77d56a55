/*
 * Builds the feedback and help addresses from two configured servers and checks both the exact
 * results and the refusals. A server that does not qualify yields an empty QUrl, which the static
 * open function turns down before the opener is reached. A recording opener stands in for the
 * desktop, so what would have been opened can be counted.
 */
#include "engine/DetectPages.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include "DetectTestSupport.h"

namespace pellora::detect {
namespace {

DetectSettings::Pages pages(const QString& feedback, const QString& help) {
    DetectSettings::Pages settings;
    settings.feedbackServer = feedback;
    settings.helpDesk = help;
    return settings;
}

TEST(DetectPages, BuildsEachPageOnItsServer) {
    const DetectPages built(pages("https://feedback.example.test:9703", "http://help.example.test"));
    const QUrl feedback = built.feedbackPage();
    EXPECT_EQ(feedback.toString(QUrl::RemoveQuery), "https://feedback.example.test:9703/feedback/front");
    const QUrlQuery query(feedback);
    // Decoded fully, so the comparison does not depend on how the address percent-encodes the
    // Chinese characters.
    EXPECT_EQ(query.queryItemValue("product_name", QUrl::FullyDecoded), QString::fromUtf8("Jov登录诊断"));
    EXPECT_EQ(query.queryItemValue("is_show_editor"), "true");
    EXPECT_EQ(built.feedbackPost().toString(), "https://feedback.example.test:9703/articles");
    EXPECT_EQ(built.networkHelp().toString(), "http://help.example.test/hc/articles/43566?api_name=");
    EXPECT_EQ(built.firewallHelp().toString(), "http://help.example.test/hc/articles/84440?api_name=");
}

// A server setting that is not a plain web address gives no page, and nothing is opened.
TEST(DetectPages, OnlyWebAddressesAreOpened) {
    // An https scheme alone is not enough: a user and password, a path or a query on the server
    // setting also rules it out.
    const QString servers[] = {
        "file:///etc/passwd",
        "ubrdovi://type=openWebsite",
        "/home/user/page.html",
        "https://user:pw@help.example.test",
        "https://help.example.test/elsewhere",
        "https://help.example.test?x=1",
        "",
        "javascript:alert(1)",
    };
    for (const QString& server : servers) {
        // Both settings get the same bad server, so one pass covers the feedback pages and the
        // help pages.
        const DetectPages built(pages(server, server));
        test::RecordingOpener opener;
        for (const QUrl& page :
             {built.feedbackPage(), built.feedbackPost(), built.networkHelp(), built.firewallHelp()}) {
            EXPECT_TRUE(page.isEmpty()) << server.toStdString();
            EXPECT_FALSE(DetectPages::open(opener, page));
        }
        EXPECT_TRUE(opener.opened.isEmpty());
    }
    test::RecordingOpener opener;
    // open judges the address itself, so a file address that no page builder produced is refused
    // as well.
    EXPECT_FALSE(DetectPages::open(opener, QUrl::fromLocalFile("/etc/passwd")));
    EXPECT_TRUE(DetectPages::open(opener, DetectPages(pages("https://f.example.test", "")).feedbackPage()));
    // One entry after two calls: the web page arrived and the file address did not. The empty help
    // desk does not keep the feedback page from being built.
    EXPECT_EQ(opener.opened.size(), 1);
}

}  // namespace
}  // namespace pellora::detect
