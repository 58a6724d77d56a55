// The test sign-in of steps 4 and 5 through the real kit (libpellora.so loaded by its path beside
// the program) against the account service's stand-in, directly and through a real HTTP proxy,
// and what the detect log says of it. The rest of each run is a machine where all is fine.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include <functional>

#include "DetectWorld.h"
#include "HeadlessWindow.h"
#include "KitPeers.h"
#include "engine/Controller.h"
#include "support/CannedAnswers.h"

namespace pellora::detect {
namespace {

using pellora::test::StandInFault;
using test::DetectWorld;
using test::KitPeers;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

struct Signin {
    QStringList signals;
    QStringList log;
};

// The sign-in's part of one run: the signals between the end of the host probes and the system
// checks, and the log lines between the last probe and the date check.
Signin runSignin(DetectWorld& world, const QString& kitLibrary = QString()) {
    Controller::Options options = world.options();
    if (!kitLibrary.isEmpty()) {
        options.kitLibrary = kitLibrary;
    }
    Controller controller(std::move(options));
    test::HeadlessWindow window(controller);
    EXPECT_TRUE(controller.startDetect());
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller.isIdle(); }, 120000));
    const QStringList signals = window.received();
    const QStringList log = world.logLines();
    const qsizetype firstSignal = signals.indexOf("send_jov_cloud_service_hosts_detect_end") + 1;
    const qsizetype firstLine = log.indexOf(u("可连接到") + world.webUrl("/download")) + 1;
    return {signals.mid(firstSignal, signals.indexOf("send_date_detect_failed", firstSignal) - firstSignal),
            log.mid(firstLine, log.indexOf(u("无法获取到网络时间"), firstLine) - firstLine)};
}

// Everything the kit and the program wrote below the work folder.
QString everythingLogged(const DetectWorld& world) {
    QString text;
    QDirIterator files(world.dataFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        text += QString::fromUtf8(test::readFile(files.next()));
    }
    return text;
}

std::string lastSigninAddress() {
    std::string address;
    for (const pellora::test::RecordedRequest& request : KitPeers::instance().service().requests()) {
        if (request.path() == "/api/signin") {
            address = request.localAddress + ":" + std::to_string(request.localPort);
        }
    }
    return address;
}

const QStringList kProxySuccess = {u("send_permission_detect_result(代理登录成功，请手动设置代理登录Jov)"),
                                   u("send_proxy_result(0, 请设置代理登陆Jov, 0)"),
                                   "send_pellora_login_detect_success"};
const QStringList kProxyFailure = {"send_proxy_result(1, , 1)",
                                   u("send_permission_detect_result(登录失败，请联系客服人员)"),
                                   "send_pellora_login_detect_failed"};
const QString kDirectFailed = u("尝试登陆127.0.0.1失败");

TEST(TestSignin, DirectThenThroughTheMakersProxy) {
    const std::string connect = "CONNECT 127.0.0.1:" + std::to_string(KitPeers::instance().service().port());
    const struct {
        const char* name;
        std::function<void(DetectWorld&)> arrange;
        QStringList signals;
        QStringList log;
        // Sign-in requests that reached the service, and how many went through the proxy.
        int requests;
        int proxied;
    } cases[] = {
        {"direct sign-in succeeds",
         [](DetectWorld&) {},
         {"send_pellora_login_detect_success"},
         {u("连接域名127.0.0.1 登录成功")},
         1,
         0},
        {"direct refused, proxy succeeds",
         [](DetectWorld&) {
             KitPeers::instance().service().queueFault(
                 "POST", "/api/signin",
                 StandInFault::answerWith(403, R"({"result":"Blocked","msg":"not from here"})"));
         },
         kProxySuccess,
         {kDirectFailed, u("代理登陆成功")},
         2,
         1},
        {"both refused",
         [](DetectWorld& world) { world.set("test_account/password", "xyz7654321"); },
         kProxyFailure,
         {kDirectFailed, u("代理登陆失败")},
         2,
         1},
        // No second attempt to name: the direct failure stands.
        {"direct refused, no maker's proxy",
         [](DetectWorld& world) {
             world.set("test_account/password", "xyz7654321");
             world.set("proxy/address", "");
         },
         {"send_pellora_login_detect_failed"},
         {kDirectFailed},
         1,
         0},
        // Never tried, so not failed: one line says why, and neither step reports a finding.
        {"no test account",
         [](DetectWorld& world) { world.set("test_account/password", ""); },
         {"send_pellora_login_detect_skipped"},
         {u("未配置测试账号，无法测试登录")},
         0,
         0},
        {"no test account name",
         [](DetectWorld& world) { world.set("test_account/name", ""); },
         {"send_pellora_login_detect_skipped"},
         {u("未配置测试账号，无法测试登录")},
         0,
         0},
    };
    for (const auto& c : cases) {
        DetectWorld world;
        world.setTimeAnswers({});
        world.set("time/connect_timeout_ms", 200);
        world.set("time/answer_timeout_ms", 200);
        pellora::test::HttpProxyServer& proxy = world.useProxy();
        c.arrange(world);
        const int before = KitPeers::instance().signinRequests();

        const Signin signin = runSignin(world);
        EXPECT_EQ(signin.signals, c.signals) << c.name;
        EXPECT_EQ(signin.log, c.log) << c.name;
        EXPECT_EQ(KitPeers::instance().signinRequests() - before, c.requests) << c.name;
        const auto connects = [&] {
            int count = 0;
            const std::string log = proxy.log();
            for (size_t at = log.find(connect); at != std::string::npos; at = log.find(connect, at + 1)) {
                ++count;
            }
            return count;
        };
        EXPECT_EQ(connects(), c.proxied) << c.name << "\n" << proxy.log();
        // The kit logged into the program's own folder, and the password is nowhere.
        EXPECT_TRUE(QDir(world.dataFolder() + "pelloralog").exists() || c.requests == 0) << c.name;
        EXPECT_FALSE(everythingLogged(world).contains(KitPeers::kPassword)) << c.name;

        // The proxy was cleared: the next run's direct sign-in goes without it.
        if (c.proxied > 0) {
            world.set("test_account/password", KitPeers::kPassword);
            EXPECT_EQ(runSignin(world).signals, QStringList{"send_pellora_login_detect_success"}) << c.name;
            EXPECT_EQ(connects(), c.proxied) << c.name;
        }
    }
}

// The kit went on to the account host's other addresses: the log names the one that answered.
TEST(TestSignin, SigninThatTookThreeAddressesIsReportedWithTheLastOne) {
    DetectWorld world;
    world.setTimeAnswers({});
    world.set("time/answer_timeout_ms", 200);
    for (int i = 0; i < 2; ++i) {
        KitPeers::instance().service().queueFault(
            "POST", "/api/signin", StandInFault::answerWith(pellora::test::canned::htmlPage(502)));
    }
    const Signin signin = runSignin(world);
    EXPECT_EQ(signin.signals, QStringList{"send_pellora_login_detect_success"});
    EXPECT_EQ(signin.log,
              QStringList({u("连接IP登录成功"), u("远程IP:") + QString::fromStdString(lastSigninAddress())}));
}

// Without the kit at its absolute path: a bare name is refused although the loader would find
// the library: the program is linked with it under that name. A sign-in that was never tried has
// not failed: one line says why.
TEST(TestSignin, WithoutTheKitTheSigninIsSkipped) {
    for (const QString& library : {QString("nowhere/libpellora.so"), QString("libpellora.so.0")}) {
        DetectWorld world;
        world.setTimeAnswers({});
        world.set("time/answer_timeout_ms", 200);
        const int before = KitPeers::instance().signinRequests();
        const Signin signin = runSignin(world, library.contains('/') ? world.path(library) : library);
        EXPECT_EQ(signin.signals, QStringList{"send_pellora_login_detect_skipped"}) << library.toStdString();
        EXPECT_EQ(signin.log, QStringList({u("未能加载pellora组件，无法测试登录")})) << library.toStdString();
        EXPECT_EQ(KitPeers::instance().signinRequests(), before) << library.toStdString();
    }
}

// The kit's address cache file of the account host goes after every run, aborted ones too; a
// host name that is not a plain one never names a file.
TEST(TestSignin, AccountHostCacheFileGoesAfterEveryRun) {
    DetectWorld world;
    world.installSuite();
    world.setTimeAnswers({});
    world.set("time/answer_timeout_ms", 200);
    for (const bool aborted : {false, true}) {
        const QString cache = world.dataFolder() + "127.0.0.1";
        ASSERT_TRUE(test::writeFile(cache, R"([{"ip":"127.0.0.9", "domain": "127.0.0.1", "ttl": "0"}])"));
        Controller controller(world.options());
        if (aborted) {
            world.processes().failListing(test::ScopedProcessTable::Failure::StandardException);
        }
        ASSERT_TRUE(controller.startDetect());
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isIdle(); }, 60000));
        EXPECT_FALSE(QFileInfo::exists(cache)) << (aborted ? "aborted run" : "whole run");
    }

    world.set("kit/account_host", "../registry.ini");
    Controller controller(world.options());
    world.processes().failListing(test::ScopedProcessTable::Failure::StandardException);
    ASSERT_TRUE(controller.startDetect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isIdle(); }, 60000));
    EXPECT_TRUE(QFileInfo::exists(world.path("registry.ini")));
}

}  // namespace
}  // namespace pellora::detect
