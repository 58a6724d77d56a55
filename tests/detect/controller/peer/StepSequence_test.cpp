// Whole detection runs on the real platform layer and loopback peers: web servers, a time
// server, the account service through the real kit, a real HTTP proxy, the firewall of a network
// namespace of the run's own, child programs under the office suite's names and a stand-in of its
// cloud service. Each case checks the signals in the order the window receives them and the
// detect log line by line.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTest>

#include <functional>

#include "DetectWorld.h"
#include "HeadlessWindow.h"
#include "KitPeers.h"
#include "XvfbServer.h"
#include "engine/Controller.h"

namespace pellora::detect {
namespace {

using test::DetectWorld;
using test::LaunchingOpener;
using test::UdpTimeFake;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// An nftables rule set whose input chain drops whatever no rule accepts, and it has no rules. This
// is what the run is to report as an active firewall.
const char kFirewallOn[] =
    "table inet filter {\n chain input { type filter hook input priority 0; policy drop; }\n}\n";

// The text of a failed probe is the platform's; the line up to it is the program's.
QStringList withoutErrorTexts(QStringList lines) {
    for (QString& line : lines) {
        if (line.startsWith(u("无法连接到")) && line.contains(" : ")) {
            line = line.left(line.indexOf(" : ")) + " : <error>";
        }
    }
    return lines;
}

// The signals come from one controller, but the log is the world's whole file: a second run in the
// same world has to delete the file first to see its own lines alone.
struct RunResult {
    QStringList signals;
    QStringList log;
};

// Makes a new controller for each call and attaches the window before the start, so that the first
// signal is caught too. Both are gone when it returns; the world and its peers stay for the checks
// that follow.
RunResult runDetection(DetectWorld& world, const std::function<void(Controller&)>& prepare = {}) {
    Controller controller(world.options());
    test::HeadlessWindow window(controller);
    if (prepare) {
        prepare(controller);
    }
    // EXPECT and not ASSERT, as an ASSERT returns without a value and cannot stand in a function
    // that has a result.
    EXPECT_TRUE(controller.startDetect());
    // The run advances in this thread's event loop, which qWaitFor keeps turning until the
    // controller is idle; a plain sleep would hold the run up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller.isIdle(); }, 120000));
    return {window.received(), withoutErrorTexts(world.logLines())};
}

// The log lines of the probes and name checks of steps 0 to 3 on a machine where all answer; in
// step 1 the names are checked before the first host is probed.
QStringList reachableHosts(const DetectWorld& world) {
    // The lists below must keep the program's order, since the whole log is compared. They make 13
    // lines: one reference page, four name checks, five service hosts and three storage hosts.
    QStringList lines{u("可连接到") + world.webUrl("/www.reference")};
    // The notice host is missing here on purpose: it is probed in the next list, but no name check
    // is logged for it.
    for (const char* role : {"/account", "/dovi", "/drive", "/roaming"}) {
        lines << world.webUrl(role) + u("无DNS污染");
    }
    for (const char* path : {"/account", "/dovi", "/drive", "/roaming", "/notice"}) {
        lines << u("可连接到") + world.webUrl(path);
    }
    for (const char* path : {"/cdn", "/storage", "/download"}) {
        lines << u("可连接到") + world.webUrl(path);
    }
    return lines;
}

const QStringList kStart = {u("<开始检测>")};
// The empty string is the blank line that closes a run in the log.
const QStringList kEnd = {u("<结束检测>"), ""};
const QStringList kInstallationFine = {u("未设置升级代理"), u("注册表正常"), u("安装目录完整"),
                                       u("未发现缓存文件缺失或者被加密")};
const QStringList kNoSecurityPrograms = {u("开始检测安全软件"), u("未发现安全卫士软件")};
// Sent by every run that gets as far as the repairs, also when there is nothing to repair; aborted
// runs end without them.
const QStringList kRepairEnds = {"send_jov_network_repair_end", "send_cloud_service_process_start_repair_end",
                                 "send_update_proxy_repair_end"};

class StepSequence : public testing::Test {
protected:
    // A skip in SetUp() keeps the test's body from running. The OfficeCheck tests below use no
    // fixture, as none of their runs gets as far as the firewall.
    void SetUp() override {
        if (!test::NamespacedFirewall::isAvailable()) {
            GTEST_SKIP() << "the firewall is read in a network namespace of the test's own";
        }
    }
};

// The run in which every check passes. It is the base for the cases below: they differ by the
// failure signals, the log lines of what was found, and the feedback, which is posted only here
// and in the rerun after a thrown step.
TEST_F(StepSequence, NothingFoundEndsWithTheSuccessFeedbackBeforeTheEndMarker) {
    DetectWorld world;
    world.installSuite();
    const RunResult run = runDetection(world);
    // A passed step gives one signal, its success or its end. No signal tells of the feedback; it
    // shows in the log and at the web server.
    EXPECT_EQ(run.signals,
              QStringList({"send_start_detect_jov_process_exist(false)", "send_local_network_detect_success",
                           "send_jov_cloud_service_hosts_detect_end", "send_pellora_login_detect_success",
                           "send_system_environment_detect_end", "send_jov_environment_detect_end"}) +
                  kRepairEnds + QStringList({"send_end_detect"}));
    EXPECT_EQ(run.log, kStart + reachableHosts(world) +
                           QStringList({u("连接域名127.0.0.1 登录成功"), u("系统时间与网络时间一致")}) +
                           kNoSecurityPrograms + QStringList({u("防火墙为关闭状态")}) + kInstallationFine +
                           QStringList({u("云服务进程可以正常启动"), u("成功反馈接口调用成功")}) + kEnd);

    // What the peers saw: one feedback post, one look at the cloud service after the launcher.
    int posts = 0;
    // The web server also records the probes of the run, so the feedback is picked out by method
    // and path.
    for (const pellora::test::RecordedRequest& request : world.web().requests()) {
        posts += request.method == "POST" && request.path() == "/articles" ? 1 : 0;
    }
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(world.opener().launched,
              QStringList{"ubrdovi://type=openWebsite&jsStr=logintype:select|loginSrc:pellora"});
    // The service is there at the first look, so the remaining tries are not used.
    EXPECT_EQ(world.mark().looks(), 1);
    // A clock that agrees with the time server must not be touched, not even set to the same time.
    EXPECT_TRUE(world.clock().setTimes().isEmpty());
}

// The suite is left uninstalled on purpose: registry, install folder and cache files fail from
// that alone, and without a plug-in pool the start repair fails too. Everything else is broken by
// a setting or a peer.
TEST_F(StepSequence, EveryCheckFailingStillRunsEveryStepThenTheRepairs) {
    DetectWorld world;
    // Kept in variables because the same addresses must turn up again in the expected log.
    const QString closedReference = DetectWorld::closedUrl("/www.reference");
    const QString closedAccount = DetectWorld::closedUrl("/account");
    const QString closedNotice = DetectWorld::closedUrl("/notice");
    const QString closedCdn = DetectWorld::closedUrl("/cdn");
    // Both pages are closed, since one that answers may be enough for the local network to pass.
    // The log expected below names only the second.
    world.set("local_network/reference_urls",
              QStringList({DetectWorld::closedUrl("/reference"), closedReference}));
    world.set("cloud_hosts/account", closedAccount);
    // The account host is a loopback address and matches neither of these, so its name is reported
    // as polluted. The host is closed as well, which gives it a second line and a second signal.
    world.set("cloud_hosts/account_addresses", "192.0.2.1, 192.0.2.2");
    world.set("cloud_hosts/notice", closedNotice);
    // This replaces the first two storage hosts only. The download host keeps its own setting and
    // still answers, as the last of the probe lines shows.
    world.set("storage_hosts/urls", QStringList({closedCdn, world.webUrl("/storage")}));
    world.set("test_account/password", "wrong12345");
    pellora::test::HttpProxyServer& proxy = world.useProxy();
    // The time server still receives the question but has no answer to send, so the step ends by
    // its time limit, cut to 300 ms in the next line.
    world.setTimeAnswers({});
    world.set("time/answer_timeout_ms", 300);
    // It lies far from any office folder: security programs are recognised by name alone, wherever
    // they run.
    world.startProgram("360tray.exe", world.path("elsewhere"));
    world.firewallRules = kFirewallOn;
    world.setUpdateProxy();
    world.opener().service = LaunchingOpener::Service::Never;
    // The account service is shared by the tests of this process and may have refused others
    // before, so only the difference counts.
    const int refused = test::KitPeers::instance().accounts().refusedSignins();

    const RunResult run = runDetection(world);
    // The hosts signal comes four times, as often as the log shows a host problem after the
    // reference page: the polluted name, then the account, notice and cdn hosts that do not
    // answer. The update proxy is the one thing that can be repaired here, hence the single true.
    EXPECT_EQ(run.signals, QStringList({"send_start_detect_jov_process_exist(false)",
                                        "send_local_network_detect_failed",
                                        "send_jov_cloud_service_hosts_cannot_connect",
                                        "send_jov_cloud_service_hosts_cannot_connect",
                                        "send_jov_cloud_service_hosts_cannot_connect",
                                        "send_jov_cloud_service_hosts_cannot_connect",
                                        "send_jov_cloud_service_hosts_detect_end",
                                        "send_proxy_result(1, , 1)",
                                        u("send_permission_detect_result(登录失败，请联系客服人员)"),
                                        "send_pellora_login_detect_failed",
                                        "send_date_detect_failed",
                                        "send_virus_detect_failed",
                                        "send_firewall_detect_failed",
                                        "send_system_environment_detect_end",
                                        "send_update_proxy_detect_failed",
                                        "send_regedit_detect_failed",
                                        "send_install_folder_detect_failed",
                                        "send_encrypt_detect_failed",
                                        "send_cloud_service_process_detect_failed",
                                        "send_jov_environment_detect_end",
                                        "send_jov_network_repair_success(false)",
                                        "send_jov_network_repair_end",
                                        "send_cloud_service_process_start_repair_success(false)",
                                        "send_cloud_service_process_start_repair_end",
                                        "send_update_proxy_repair_success(true)",
                                        "send_update_proxy_repair_end",
                                        "send_end_detect"}));
    // A failure never cuts a step short: the hosts after a closed one are still probed. The last
    // three lines come from the repairs. The proxy is set, but the service still does not start,
    // so the network repair as a whole reports false.
    EXPECT_EQ(run.log, kStart +
                           QStringList({u("无法连接到") + closedReference + " : <error>",
                                        closedAccount + u("有DNS污染"),
                                        world.webUrl("/dovi") + u("无DNS污染"),
                                        world.webUrl("/drive") + u("无DNS污染"),
                                        world.webUrl("/roaming") + u("无DNS污染"),
                                        u("无法连接到") + closedAccount + " : <error>",
                                        u("可连接到") + world.webUrl("/dovi"),
                                        u("可连接到") + world.webUrl("/drive"),
                                        u("可连接到") + world.webUrl("/roaming"),
                                        u("无法连接到") + closedNotice + " : <error>",
                                        u("无法连接到") + closedCdn + " : <error>",
                                        u("可连接到") + world.webUrl("/storage"),
                                        u("可连接到") + world.webUrl("/download"),
                                        u("尝试登陆127.0.0.1失败"),
                                        u("代理登陆失败"),
                                        u("无法获取到网络时间"),
                                        u("开始检测安全软件"),
                                        u("360安全卫士 正在运行"),
                                        u("防火墙为打开状态"),
                                        u("设置了升级代理"),
                                        u("注册表异常，jov安装部分组件损坏"),
                                        u("安装目录不完整"),
                                        u("发现缓存文件缺失, 可能未登录过jov或有加密软件正在运行"),
                                        u("云服务进程不能正常启动"),
                                        u("设置Trevassa云代理成功"),
                                        u("云服务进程不能正常启动"),
                                        u("未找到云服务进程相关插件目录")}) +
                           kEnd);

    // Both sign-ins reached the service and were refused; the second went through the proxy.
    EXPECT_EQ(test::KitPeers::instance().accounts().refusedSignins(), refused + 2);
    // A refused sign-in looks the same with or without a proxy. The CONNECT line in the proxy's
    // own log proves that the second one took the way through it.
    EXPECT_NE(
        proxy.log().find("CONNECT 127.0.0.1:" + std::to_string(test::KitPeers::instance().service().port())),
        std::string::npos)
        << proxy.log();
    EXPECT_EQ(world.timeServer().requests().size(), 1u);
    // The starts are the one of the detection's last step and the one of the network repair. The
    // start repair stops at the missing plug-in pool before it opens the launcher, so it adds no
    // looks.
    EXPECT_EQ(world.mark().looks(), 6) << "three looks after each of the two starts";
}

TEST_F(StepSequence, ProxySigninClockCorrectionAndALateCloudService) {
    // A display to list the windows on: where they cannot be listed, no office program is ended.
    test::XvfbServer x;
    ASSERT_TRUE(x.isRunning());
    DetectWorld world;
    world.display = x.display();
    world.installSuite();
    world.useProxy();
    // The clock is put on another day than the time server's, so that the run has something to
    // correct.
    world.setClock(QDateTime(QDate(2023, 1, 1), QTime(8, 0), Qt::UTC), true);
    // Rules that cannot be read count as a failed check, with a log line of their own: the run
    // does not take the firewall as off when it does not know.
    world.firewallUnreadable = true;
    world.opener().service = LaunchingOpener::Service::AfterNextLook;
    // It shows no window, so the last step may end it before it starts the service; that gives the
    // line on jov.exe below.
    test::ChildProgram& writer = world.startProgram("jov.exe", world.installRoot());
    // The direct sign-in is refused; the one through the proxy is not.
    test::KitPeers::instance().service().queueFault(
        "POST", "/api/signin",
        pellora::test::StandInFault::answerWith(403, R"({"result":"Blocked","msg":"not from here"})"));

    const RunResult run = runDetection(world);
    // The corrected clock sends no failure, and the sign-in ends as a success because the proxy
    // helped. The unreadable firewall does count as a failure, but none of the three repairs deals
    // with it, so only their ends follow.
    EXPECT_EQ(run.signals,
              QStringList({"send_start_detect_jov_process_exist(false)", "send_local_network_detect_success",
                           "send_jov_cloud_service_hosts_detect_end",
                           u("send_permission_detect_result(代理登录成功，请手动设置代理登录Jov)"),
                           u("send_proxy_result(0, 请设置代理登陆Jov, 0)"),
                           "send_pellora_login_detect_success", "send_firewall_detect_failed",
                           "send_system_environment_detect_end", "send_jov_environment_detect_end"}) +
                  kRepairEnds + QStringList({"send_end_detect"}));
    // No feedback line stands before the end marker: with the firewall check failed, the run does
    // not report success.
    EXPECT_EQ(run.log, kStart + reachableHosts(world) +
                           QStringList({u("尝试登陆127.0.0.1失败"), u("代理登陆成功"),
                                        u("系统时间与网络时间不一致，已经修正为网络时间")}) +
                           kNoSecurityPrograms + QStringList({u("无法检查防火墙状态")}) + kInstallationFine +
                           QStringList({u("进程jov.exe存在 该进程关闭成功"), u("云服务进程可以正常启动")}) +
                           kEnd);
    EXPECT_TRUE(writer.waitForEnd());
    ASSERT_EQ(world.clock().setTimes().size(), 1);
    // Only the day is compared, as the exact time set may depend on how long the exchange with the
    // time server took.
    EXPECT_EQ(world.clock().setTimes().front().date(), DetectWorld::kNetworkTime.date());
    EXPECT_EQ(world.mark().looks(), 2) << "the service came between the first and the second look";
}

TEST_F(StepSequence, AnOfficeWindowOpenAtTheStartAbortsTheRun) {
    test::XvfbServer x;
    ASSERT_TRUE(x.isRunning());
    DetectWorld world;
    world.display = x.display();
    // A window of another program and a service without one do not count.
    ASSERT_TRUE(
        world.startProgram("jovcloudsvr.exe", world.path("elsewhere"), {"--window=mapped"}).isReady());
    // This one bears an office program's name but its window is never mapped, so there is nothing
    // on the screen for the user to close.
    ASSERT_TRUE(world.startProgram("jovcalc.exe", world.path("elsewhere"), {"--window=unmapped"}).isReady());
    // The suite is not installed, so later steps fail. That does not matter here: it is enough
    // that the first step lets the run go on to its end.
    RunResult run = runDetection(world);
    ASSERT_FALSE(run.signals.isEmpty());
    EXPECT_EQ(run.signals.front(), "send_start_detect_jov_process_exist(false)");
    EXPECT_EQ(run.signals.last(), "send_end_detect");

    // Requests and log of the first run are dropped, since the checks below are on the second run
    // alone.
    world.web().clearRequests();
    QFile::remove(world.detectLog());
    // The name in another case and a folder outside the suite: at the start any office program
    // with a window stops the run, while the repairs end only those under the install folder.
    test::ChildProgram& writer = world.startProgram("JOV.exe", world.path("elsewhere"), {"--window=mapped"});
    ASSERT_TRUE(writer.isReady());
    run = runDetection(world);
    // An aborted run skips the repairs as well: not even their three end signals are sent.
    EXPECT_EQ(run.signals, QStringList({"send_start_detect_jov_process_exist(true)", "send_end_detect"}));
    EXPECT_EQ(run.log, kStart + QStringList({u("有Jov Office应用程序在运行，请关闭后重试")}) + kEnd);
    EXPECT_EQ(world.web().requestCount(), 0u) << "no probe was sent";
}

// A step that throws ends the run as an aborted one, its text the last line before the end
// marker; the next run starts afresh and reaches its end.
TEST_F(StepSequence, AStepThatThrowsEndsTheRunAndTheNextOneStartsAfresh) {
    // The text of a standard exception is logged as it is. A thrown value of another type has no
    // text to read, so a fixed one takes its place.
    const struct {
        test::ScopedProcessTable::Failure failure;
        const char* text;
    } cases[] = {
        {test::ScopedProcessTable::Failure::StandardException, "the process table cannot be read"},
        {test::ScopedProcessTable::Failure::OtherException, "unknown exception"},
    };
    // A display to list the windows on: where they cannot be listed, the first step reads the
    // process table too, and the run would end there.
    test::XvfbServer x;
    ASSERT_TRUE(x.isRunning());
    for (const auto& c : cases) {
        DetectWorld world;
        world.display = x.display();
        world.installSuite();
        Controller controller(world.options());
        test::HeadlessWindow window(controller);
        world.processes().failListing(c.failure);
        ASSERT_TRUE(controller.startDetect());
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isIdle(); }, 60000));
        // The signals stop after the sign-in, the last step completed. The listing fails inside
        // the system environment step, so its end signal is missing and no repair follows; the end
        // signal still comes, and the window is not left waiting.
        EXPECT_EQ(window.takeReceived(),
                  QStringList({"send_start_detect_jov_process_exist(false)",
                               "send_local_network_detect_success", "send_jov_cloud_service_hosts_detect_end",
                               "send_pellora_login_detect_success", "send_end_detect"}))
            << c.text;
        // The last four lines are the clock check, the thrown text, the end marker and its blank
        // line. The clock comes before the process table in this step, so its result is still
        // logged.
        EXPECT_EQ(world.logLines().mid(world.logLines().size() - 4),
                  QStringList({u("系统时间与网络时间一致"), u(c.text)}) + kEnd);

        // The same controller is used again, which is the point: nothing of the failed run may
        // remain in it.
        world.processes().failListing(test::ScopedProcessTable::Failure::None);
        const int before = world.logLines().size();
        ASSERT_TRUE(controller.startDetect());
        // Called while the run just started is still going on. It is refused and not queued, and
        // the first run is not disturbed, as its normal end below shows.
        EXPECT_FALSE(controller.startDetect()) << "one run at a time";
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isIdle(); }, 60000));
        const QStringList second = world.logLines().mid(before);
        EXPECT_EQ(second.front(), u("<开始检测>"));
        // The feedback line shows that the second run found nothing wrong: the failure of the
        // first run was not carried over.
        EXPECT_EQ(second.mid(second.size() - 3), QStringList({u("成功反馈接口调用成功")}) + kEnd);
        EXPECT_EQ(window.received().last(), "send_end_detect");
    }
}

// Before the window is shown: an office program's window asks the user to close it and retry.
TEST(OfficeCheck, WindowIsShownOnlyOnceNoOfficeProgramHasAWindow) {
    test::XvfbServer x;
    ASSERT_TRUE(x.isRunning());
    DetectWorld world;
    world.display = x.display();
    ASSERT_TRUE(
        world.startProgram("jovcloudsvr.exe", world.path("elsewhere"), {"--window=mapped"}).isReady());
    test::ChildProgram& writer = world.startProgram("jov.exe", world.path("elsewhere"), {"--window=mapped"});
    test::ChildProgram& sheets =
        world.startProgram("JovCalc.exe", world.path("elsewhere"), {"--window=mapped"});
    ASSERT_TRUE(writer.isReady() && sheets.isReady());
    // JovCalc.exe stands before jov.exe, though it was started later: the names are in character
    // order, capitals first. The cloud service has a window too but is not named, as it is no
    // program the user has to close.
    const QString message = u("有Jov Office应用程序实例 JovCalc.exe jov.exe 在运行，请关闭后重试！");

    // The order of the cases matters: both use the same two programs, and the second case ends
    // them.
    const struct {
        const char* name;
        // What the user answers, in turn; after the first answer the office programs are gone.
        QList<bool> answers;
        bool shown;
        int asked;
    } cases[] = {
        {"cancel", {false}, false, 1},
        {"retry after closing them", {true}, true, 1},
    };
    for (const auto& c : cases) {
        Controller::Options options = world.options();
        int asked = 0;
        // The lambda holds references to the locals around it. The controller that keeps it is
        // declared later in the same block and so is gone before them.
        options.retryPrompt = [&](const QString& title, const QString& text) {
            EXPECT_EQ(title, u("Jov登录诊断工具"));
            EXPECT_EQ(text, message);
            // value() gives false for an index past the list, so one question too many is answered
            // with cancel and does not loop for ever; the count then shows it.
            const bool retry = c.answers.value(asked++);
            // This plays the user who closes the programs before pressing retry. It happens inside
            // the prompt because the controller looks again as soon as the prompt returns.
            if (retry) {
                world.processes().terminate(*world.processes().process(writer.pid()));
                world.processes().terminate(*world.processes().process(sheets.pid()));
            }
            return retry;
        };
        // Each case compares the whole log, so the line of the case before must go.
        QFile::remove(world.detectLog());
        Controller controller(std::move(options));
        test::HeadlessWindow window(controller);
        EXPECT_EQ(controller.checkBeforeShow(), c.shown) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
        // The window is told in both cases, with false when it is to stay hidden; the signal and
        // the return value must agree.
        EXPECT_EQ(window.received(),
                  QStringList{QString("send_show_widget(%1)").arg(c.shown ? "true" : "false")})
            << c.name;
        // The message is logged once, and the retry that finds no office program adds nothing.
        EXPECT_EQ(world.logLines(), QStringList{message}) << c.name;
    }
    // Without a way to ask, an open office program keeps the window hidden.
    test::ChildProgram& slides =
        world.startProgram("jovshow.exe", world.path("elsewhere"), {"--window=mapped"});
    ASSERT_TRUE(slides.isReady());
    // These options come fresh from the world and carry no prompt. The check must then end at once
    // with a refusal and not wait for an answer nobody can give.
    Controller controller(world.options());
    EXPECT_FALSE(controller.checkBeforeShow());
}

// Where the windows cannot be listed (no display, a Wayland session), a running office program
// may hold open documents, as the restart has it: the window is not shown, and a run does not
// start, while one runs. The cloud service opens no documents.
TEST(OfficeCheck, WithoutAWindowListARunningOfficeProgramCountsAsOpen) {
    const struct {
        const char* program;
        bool counts;
    } cases[] = {
        {"JovShow.exe", true},
        {"jovcloudsvr.exe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        DetectWorld world;
        // A display that nothing serves.
        world.display = ":4711";
        ASSERT_TRUE(world.startProgram(c.program, world.path("elsewhere")).isReady());
        Controller::Options options = world.options();
        QStringList asked;
        // Answers cancel and notes each question, so that the service's case can show that nothing
        // was asked.
        options.retryPrompt = [&](const QString&, const QString& text) {
            asked << text;
            return false;
        };
        Controller controller(std::move(options));
        test::HeadlessWindow window(controller);
        // Shown exactly when the program does not count.
        EXPECT_EQ(controller.checkBeforeShow(), !c.counts);
        EXPECT_EQ(asked, c.counts ? QStringList{u("有Jov Office应用程序实例 ") + c.program +
                                                u(" 在运行，请关闭后重试！")}
                                  : QStringList());
        // Drops the signal of the check above, so that the window's list holds the run alone.
        window.takeReceived();

        // A run that may go on is stopped at once: only its first step matters here.
        QObject::connect(&controller, &Controller::send_start_detect_jov_process_exist, &controller,
                         [&](bool isExist) {
                             // Stopped from within the first step's own signal, before any host is
                             // probed. The run of an office program needs no stop, as it aborts by
                             // itself.
                             if (!isExist) {
                                 controller.stopDetect();
                             }
                         });
        ASSERT_TRUE(controller.startDetect());
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isIdle(); }, 60000));
        // A stopped run and an aborted one send the same two signals apart from the flag. The log
        // line checked next tells them apart: only the abort asks the user to close the programs.
        EXPECT_EQ(
            window.received(),
            QStringList({QString("send_start_detect_jov_process_exist(%1)").arg(c.counts ? "true" : "false"),
                         "send_end_detect"}));
        EXPECT_EQ(world.logLines().count(u("有Jov Office应用程序在运行，请关闭后重试")), c.counts ? 1 : 0);
        EXPECT_EQ(world.web().requestCount(), 0u);
    }
}

}  // namespace
}  // namespace pellora::detect
