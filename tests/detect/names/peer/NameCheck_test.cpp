// Name checks through the real resolver, in a mount namespace whose /etc/hosts is the test's own.
// The namespace is made before the first test runs, so every thread of the process (the
// resolver's among them) sees that file.
#include "engine/NameCheck.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "DetectTestSupport.h"
#include "Namespaces.h"

namespace pellora::detect {
namespace {

QString hostsError;

class PrivateHosts : public testing::Environment {
public:
    void SetUp() override {
        if (!folder_.isValid() ||
            !test::writeFile(folder_.filePath("hosts"),
                             "127.0.0.1 localhost\n"
                             "127.0.0.5 account.pellora.test\n"
                             "127.0.0.6 dovi.pellora.test\n"
                             "127.0.0.7 dovi.pellora.test\n"
                             "127.0.0.8 dovi.pellora.test\n"
                             "127.0.0.9 drive.pellora.test\n") ||
            !test::usePrivateHostsFile(folder_.filePath("hosts"), &hostsError)) {
            hostsError = "no hosts file of the test's own: " + hostsError;
        }
    }

private:
    QTemporaryDir folder_;
};

const testing::Environment* const kHosts = testing::AddGlobalTestEnvironment(new PrivateHosts);

QString u(const char* text) {
    return QString::fromUtf8(text);
}

TEST(NameCheck, ReportsEachCheckedHostInListOrder) {
    if (!hostsError.isEmpty()) {
        GTEST_SKIP() << hostsError.toStdString();
    }
    const QString account = "https://account.pellora.test:8443/api";
    const QString dovi = "https://dovi.pellora.test";
    const QString drive = "https://drive.pellora.test";
    const QString unknown = "https://nowhere.pellora.test";
    const QString notice = "https://notice.pellora.test";
    const QString literal = "https://127.0.0.5:8443";
    const QMap<QString, QStringList> expected = {
        {account, {"192.0.2.1", "127.0.0.5"}},
        // Only the third of the host's addresses is expected.
        {dovi, {"192.0.2.2", "127.0.0.8"}},
        {drive, {"127.0.0.10"}},
        {unknown, {"127.0.0.1"}},
        {literal, {"127.0.0.5"}},
    };
    NameCheck check;
    QSignalSpy finished(&check, &NameCheck::finished);
    check.start({notice, account, dovi, drive, unknown, literal}, expected);
    // The lookups run elsewhere: nothing is reported inside start().
    EXPECT_TRUE(finished.isEmpty());
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(finished.front().front().value<StepReport>().describe(),
              QStringList({account + u("无DNS污染"), dovi + u("无DNS污染"),
                           "send_jov_cloud_service_hosts_cannot_connect", drive + u("有DNS污染"),
                           literal + u("无DNS污染")}));
    EXPECT_FALSE(check.isRunning());
}

TEST(NameCheck, ANewCheckReplacesTheOneRunning) {
    if (!hostsError.isEmpty()) {
        GTEST_SKIP() << hostsError.toStdString();
    }
    NameCheck check;
    QSignalSpy finished(&check, &NameCheck::finished);
    check.start({"https://drive.pellora.test"}, {{"https://drive.pellora.test", {"192.0.2.9"}}});
    check.start({"https://account.pellora.test"}, {{"https://account.pellora.test", {"127.0.0.5"}}});
    ASSERT_TRUE(finished.wait(20000));
    // Whatever the first lookup still delivers now is not looked at.
    QCoreApplication::processEvents();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.front().front().value<StepReport>().describe(),
              QStringList{"https://account.pellora.test" + u("无DNS污染")});

    // Nothing to look up: an empty report, still through the event loop, and only the last one.
    finished.clear();
    check.start({"https://account.pellora.test"}, {});
    check.start({"https://account.pellora.test"}, {});
    EXPECT_TRUE(finished.isEmpty());
    ASSERT_TRUE(finished.wait(20000));
    QCoreApplication::processEvents();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.front().front().value<StepReport>().isEmpty());
    // The lookup given up at the start ends too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !check.isRunning(); }, 20000));
}

}  // namespace
}  // namespace pellora::detect
