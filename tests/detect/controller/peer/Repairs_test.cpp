// The repairs on a machine of the test's own: child programs under the office suite's names in
// and outside its install folder, a plug-in pool with links pointing outside it, the settings
// store with the proxy values and their backups, and a stand-in of the cloud service.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

#include <unistd.h>

#include <functional>

#include "DetectWorld.h"
#include "HeadlessWindow.h"
#include "Namespaces.h"
#include "PeFixtures.h"
#include "XvfbServer.h"
#include "engine/Controller.h"
#include "engine/OfficeProxySettings.h"
#include "engine/OfficeRegistry.h"

namespace pellora::detect {
namespace {

using test::DetectWorld;
using test::LaunchingOpener;
using Values = QMap<QString, QString>;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Written in lower case, yet the tests also start JOV.EXE and JOVCLOUDSVR.EXE and expect them to
// be found: a program's name matches whatever its case.
const QStringList kRestartNames = {"jov.exe", "jovcloudsvr.exe"};
const QString kCloudProxy = OfficeProxySettings::kCloudProxyKey;
const QString kUpdateProxy = OfficeProxySettings::kUpdateProxyKey;

// The detect-log lines written since the call before.
class LogTail {
public:
    explicit LogTail(const DetectWorld& world) : world_(world) {}
    QStringList take() {
        const QStringList lines = world_.logLines();
        // With 3 lines taken and a fourth written since, mid(3) returns just that one; with
        // nothing new it returns an empty list. The log may only grow between two calls, since a
        // file deleted meanwhile would leave the count pointing past its end.
        const QStringList tail = lines.mid(seen_);
        seen_ = int(lines.size());
        return tail;
    }

private:
    const DetectWorld& world_;
    int seen_ = 0;
};

// Three programs lie in scope and two do not, one for its folder and one for its name. The display
// comes first because a listed window, or none, decides whether jov.exe may be ended at all.
TEST(Repairs, EndsEveryOfficeProcessUnderTheInstallFolderAndNothingElse) {
    test::XvfbServer x;
    ASSERT_TRUE(x.isRunning());
    DetectWorld world;
    world.installSuite();
    world.display = x.display();
    // The stubborn child ignores the polite request to end, so the controller waits out the grace
    // time before it ends the child by force. 200 ms keeps that wait short.
    world.set("waits/terminate_grace_ms", 200);
    Controller controller(world.options());
    LogTail log(world);

    test::ChildProgram& writer = world.startProgram("jov.exe", world.installRoot());
    test::ChildProgram& stubborn =
        world.startProgram("jov.exe", world.installRoot() + "/bin", {"--ignore-term"});
    // The service lies beside the install root, not below it. The root is office6 in
    // suiteFolder(), and its parent folder is what sets the scope, so service/ counts too.
    test::ChildProgram& service = world.startProgram("JOVCLOUDSVR.EXE", world.suiteFolder() + "/service");
    test::ChildProgram& outside = world.startProgram("jov.exe", world.path("elsewhere"));
    test::ChildProgram& other = world.startProgram("jovshow.exe", world.installRoot());
    // A child that is not yet up under its name would be missing from the process table, and from
    // the three lines expected below.
    for (test::ChildProgram* child : {&writer, &stubborn, &service, &outside, &other}) {
        ASSERT_TRUE(child->isReady());
    }
    // True although a jov.exe goes on running elsewhere: the result speaks of the programs in
    // scope, not of the names.
    EXPECT_TRUE(controller.killProcesses(kRestartNames));
    // The lines are expected by name in character order, where capitals come before small letters,
    // and not in the order of the starts: the service was started third and stands first. The
    // stubborn child's line is the same as that of one that ended when asked.
    EXPECT_EQ(log.take(),
              QStringList({u("进程JOVCLOUDSVR.EXE存在 该进程关闭成功"), u("进程jov.exe存在 该进程关闭成功"),
                           u("进程jov.exe存在 该进程关闭成功")}));
    EXPECT_TRUE(writer.waitForEnd() && stubborn.waitForEnd() && service.waitForEnd());
    // Waiting 0 ms only asks whether the child has ended by now. The kill has already returned, so
    // a child it had ended would show here.
    EXPECT_FALSE(outside.waitForEnd(0)) << "not the suite's program";
    EXPECT_FALSE(other.waitForEnd(0)) << "not one of the names";

    // A program showing a window may hold unsaved documents: it is left, and the repair fails.
    test::ChildProgram& editing = world.startProgram("jov.exe", world.installRoot(), {"--window=mapped"});
    ASSERT_TRUE(editing.isReady()) << editing.errorOutput().toStdString();
    // False means that a program in scope was left running, so a caller must not go on as if the
    // suite were closed.
    EXPECT_FALSE(controller.killProcesses(kRestartNames));
    EXPECT_EQ(log.take(), QStringList({u("进程jov.exe存在 该进程有打开的窗口，未关闭")}));
    EXPECT_FALSE(editing.waitForEnd(0));

    // Without the suite's settings nothing is the suite's.
    world.registry().removeKey("HKEY_CURRENT_USER\\Software\\Trevassa");
    // The jov.exe with its window still runs and made the call before fail. With the key gone
    // there is no install folder to compare it with, so it is out of scope, and nothing to end
    // counts as success without a log line.
    EXPECT_TRUE(controller.killProcesses(kRestartNames));
    EXPECT_EQ(log.take(), QStringList());
}

// Where the windows cannot be listed (no display, a Wayland session), any office program may
// hold open documents: none is ended, and the restart fails rather than guess.
TEST(Repairs, WithoutAWindowListNoOfficeProgramIsEnded) {
    DetectWorld world;
    world.installSuite();
    // A display that nothing serves.
    world.display = ":4711";
    Controller controller(world.options());
    LogTail log(world);
    test::ChildProgram& writer = world.startProgram("jov.exe", world.installRoot());
    test::ChildProgram& sheets = world.startProgram("JOV.EXE", world.installRoot() + "/bin");
    test::ChildProgram& service = world.startProgram("jovcloudsvr.exe", world.suiteFolder() + "/service");
    ASSERT_TRUE(writer.isReady() && sheets.isReady() && service.isReady());

    // The restart ends the old processes before it opens the launcher, and a failure there stops
    // it: no address is launched.
    EXPECT_FALSE(controller.restartCloudService());
    // The first program left does not end the pass. JOV.EXE and jov.exe are refused, and the
    // service, last in name order, is still ended.
    EXPECT_EQ(log.take(), QStringList({u("进程JOV.EXE存在 无法读取窗口列表，视为有打开的窗口，未关闭"),
                                       u("进程jov.exe存在 无法读取窗口列表，视为有打开的窗口，未关闭"),
                                       u("进程jovcloudsvr.exe存在 该进程关闭成功")}));
    EXPECT_FALSE(writer.waitForEnd(0));
    EXPECT_FALSE(sheets.waitForEnd(0));
    EXPECT_TRUE(service.waitForEnd()) << "the cloud service opens no documents";
    EXPECT_TRUE(world.opener().launched.isEmpty());
}

// An install folder whose parent is the file system's root (however it is written) or that is
// not absolute would make a program of the names anywhere the suite's: no process is, and the
// log says why.
TEST(Repairs, InstallFolderWithoutAFolderOfItsOwnPutsNoProcessInScope) {
    const QString rootLine = u("注册表下的安装目录的父目录为根目录，不关闭任何进程");
    DetectWorld world;
    world.installSuite();
    // By its text the parent of to-root/office6 is the folder to-root. Only once the link is
    // followed does it turn out to be the root, so a check on the written path alone would let
    // this case through.
    ASSERT_TRUE(QFile::link("/", world.path("to-root")));
    // The first four paths come down to /jov once doubled slashes, dots and a closing slash are
    // removed: /tmp/../jov goes down into tmp and back up. The fifth reaches the root through the
    // link, and the last has no fixed place, so it gets a line of its own.
    const struct {
        QString installRoot;
        QString line;
    } cases[] = {
        {"//jov", rootLine},
        {"/tmp/../jov", rootLine},
        {"/jov", rootLine},
        {"/./jov/", rootLine},
        {world.path("to-root") + "/office6", rootLine},
        {"office/office6", u("注册表下的安装目录不是绝对路径，不关闭任何进程")},
    };
    // It bears one of the names and runs through all the cases. Were the root ever taken as the
    // suite's folder, this program would lie below it and be ended.
    test::ChildProgram& decoy = world.startProgram("jovcloudsvr.exe", world.path("elsewhere"));
    ASSERT_TRUE(decoy.isReady());
    Controller controller(world.options());
    LogTail log(world);
    for (const auto& c : cases) {
        // The controller was made before this write and is kept for every case, so the install
        // folder must be read from the store at each kill and not once at construction.
        world.registry().writeString(OfficeRegistry::kCommonKey, "InstallRoot", c.installRoot);
        // An empty scope is a success here as well; only the log line tells it from a machine
        // where no office program runs.
        EXPECT_TRUE(controller.killProcesses(kRestartNames)) << c.installRoot.toStdString();
        EXPECT_EQ(log.take(), QStringList({c.line})) << c.installRoot.toStdString();
        EXPECT_FALSE(decoy.waitForEnd(0)) << c.installRoot.toStdString();
    }
    // The suite's own folder, written with a detour, still holds its programs.
    world.registry().writeString(OfficeRegistry::kCommonKey, "InstallRoot",
                                 world.suiteFolder() + "/bin/..//office6/");
    // The detour bin/..//office6/ comes down to office6 in suiteFolder(), so the parent is
    // suiteFolder() again and service/ lies in scope. Cleaning the path must not cost the suite
    // its own programs.
    test::ChildProgram& service = world.startProgram("jovcloudsvr.exe", world.suiteFolder() + "/service");
    ASSERT_TRUE(service.isReady());
    EXPECT_TRUE(controller.killProcesses(kRestartNames));
    EXPECT_EQ(log.take(), QStringList({u("进程jovcloudsvr.exe存在 该进程关闭成功")}));
    EXPECT_TRUE(service.waitForEnd());
    EXPECT_FALSE(decoy.waitForEnd(0));
}

// The looks tell how far the restart got: 1 if the service is there at once, 2 if it comes after
// the first look, 3 when every try is used up, and 0 when the launcher could not be opened, as
// there is then nothing to wait for.
TEST(Repairs, RestartOpensTheLauncherAndLooksForTheServiceAfterEachWait) {
    const struct {
        LaunchingOpener::Service service;
        bool started;
        int looks;
    } cases[] = {
        {LaunchingOpener::Service::AtOnce, true, 1},
        {LaunchingOpener::Service::AfterNextLook, true, 2},
        {LaunchingOpener::Service::Never, false, 3},
        {LaunchingOpener::Service::OpenFails, false, 0},
    };
    for (const auto& c : cases) {
        // A new world for each case, so that the looks and the launched addresses start from
        // nothing.
        DetectWorld world;
        world.installSuite();
        world.opener().service = c.service;
        Controller controller(world.options());
        EXPECT_EQ(controller.restartCloudService(), c.started) << int(c.service);
        // Compared before isCloudServiceRunning() is called further down, so that the count holds
        // the restart's looks alone.
        EXPECT_EQ(world.mark().looks(), c.looks) << int(c.service);
        // The launcher's address as the office suite's launcher reads it, not parsed on the way.
        EXPECT_EQ(world.opener().launched,
                  QStringList{"ubrdovi://type=openWebsite&jsStr=logintype:select|loginSrc:pellora"});
        // Launcher addresses and web pages go through separate calls of the opener. The launcher's
        // must not take the web page's way, and it is recorded even where opening it fails.
        EXPECT_TRUE(world.opener().opened.isEmpty());
        EXPECT_EQ(controller.isCloudServiceRunning(), c.started);
    }
}

TEST(Repairs, RepairRunEmitsEveryEndAndTheEndMarkerInOrder) {
    DetectWorld world;
    world.installSuite();
    // An update proxy is there to clear, but the run below is not asked to clear it. What is
    // repaired follows from the arguments, not from what the store holds.
    world.setUpdateProxy();
    Controller controller(world.options());
    test::HeadlessWindow window(controller);
    LogTail log(world);
    // Nothing to repair: only the ends.
    controller.rece_repair(true, true, false);
    // Each repair reports its end even when it did nothing, while the success signals are sent
    // only for repairs that ran. A window waiting for the three ends is therefore never left
    // waiting.
    EXPECT_EQ(window.takeReceived(),
              QStringList({"send_jov_network_repair_end", "send_cloud_service_process_start_repair_end",
                           "send_update_proxy_repair_end"}));
    EXPECT_EQ(log.take(), QStringList({u("<结束检测>"), ""}));
    EXPECT_EQ(world.registry().readText(kUpdateProxy, "proxytype"), "2") << "left as it was";
    EXPECT_TRUE(world.opener().launched.isEmpty());
}

// The run's end marker waits for the outcome of the success feedback, a time-out included.
TEST(Repairs, EndMarkerFollowsTheFeedbacksOutcome) {
    // It accepts connections but never writes a reply, so the call fails by its time limit and not
    // by a refused connection. It is declared outside the loop to outlive the controllers that
    // talk to it.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const struct {
        const char* name;
        QString server;
        QString line;
    } cases[] = {
        {"answered", QString(), u("成功反馈接口调用成功")},
        {"never answered", QString("http://127.0.0.1:%1").arg(silent.serverPort()),
         u("成功反馈接口调用失败, 错误码为：5")},
    };
    for (const auto& c : cases) {
        DetectWorld world;
        // An empty server leaves the world's own web server in place, which answers the post.
        if (!c.server.isEmpty()) {
            world.set("pages/feedback_server", c.server);
            world.set("pages/feedback_timeout_ms", 200);
        }
        Controller controller(world.options());
        LogTail log(world);
        // The feedback is sent first and its reply is still outstanding when the repairs are asked
        // for. These have nothing to do and are over at once, so what keeps the run open is the
        // reply alone.
        controller.rece_feedback(true);
        controller.rece_repair(true, true, false);
        // Checked before the event loop runs again: no reply can have been handled yet, so an idle
        // controller here would have ended the run too early.
        EXPECT_FALSE(controller.isIdle()) << c.name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isIdle(); }, 20000)) << c.name;
        EXPECT_EQ(log.take(), QStringList({c.line, u("<结束检测>"), ""})) << c.name;
    }
}

// The feedback button's page is opened as a web page.
TEST(Repairs, FeedbackPageIsOpenedWhenTheUserAsks) {
    DetectWorld world;
    Controller controller(world.options());
    // False asks for the page in the browser, where true, as in the test above, posts the success
    // feedback.
    controller.rece_feedback(false);
    ASSERT_EQ(world.opener().opened.size(), 1);
    EXPECT_EQ(world.opener().opened.front().path(), "/feedback/front");
    EXPECT_EQ(world.opener().opened.front().scheme(), "http");
}

// All three repairs on one machine: the cloud service's proxy set (what it replaced kept), its
// programs ended, its plug-in folders deleted, the service started twice, the update proxy
// cleared (kept too).
TEST(Repairs, AllThreeRepairs) {
    // A display to list the windows on: where they cannot be listed, no office program is ended.
    test::XvfbServer x;
    ASSERT_TRUE(x.isRunning());
    DetectWorld world;
    world.display = x.display();
    world.installSuite();
    world.setUpdateProxy();
    // An older proxy with another address and port, so that the test can see both that it is
    // overwritten and that it is kept in the backup.
    world.registry().writeString(kCloudProxy, "hostname", "192.0.2.99");
    world.registry().writeInt(kCloudProxy, "port", 3128);
    world.set("proxy/address", "192.0.2.30");
    world.set("proxy/port", 37070);
    world.opener().service = LaunchingOpener::Service::AfterNextLook;
    const QString pool = world.pluginPool();
    // The first two folders, one with a subfolder and one with a link, are to be deleted; keep is
    // a neighbour whose name must save it.
    for (const char* folder : {"dovi_1/a", "trpt_2", "keep/b"}) {
        ASSERT_TRUE(QDir().mkpath(pool + "/" + folder));
    }
    ASSERT_TRUE(QDir().mkpath(world.path("elsewhere/target")));
    ASSERT_TRUE(test::writeFile(world.path("elsewhere/target/kept.txt"), "kept"));
    // The link sits inside a folder that is deleted. The deletion must remove the link itself and
    // not follow it, or kept.txt outside the pool would be lost.
    ASSERT_TRUE(QFile::link(world.path("elsewhere/target"), pool + "/trpt_2/link"));
    // Both keys are read before the repairs change them, as these are the values the backups must
    // hold afterwards.
    const Values updateBefore = world.registry().readKey(kUpdateProxy);
    const Values cloudBefore = world.registry().readKey(kCloudProxy);

    Controller controller(world.options());
    test::HeadlessWindow window(controller);
    LogTail log(world);
    test::ChildProgram& writer = world.startProgram("jov.exe", world.installRoot());
    test::ChildProgram& outside = world.startProgram("jovcloudsvr.exe", world.path("elsewhere"));
    ASSERT_TRUE(writer.isReady() && outside.isReady());

    // False marks a check that failed and so needs its repair, for the network and for the
    // service's start; the third flag is the other way round, true meaning that an update proxy
    // was found.
    controller.rece_repair(false, false, true);
    EXPECT_EQ(window.takeReceived(),
              QStringList({"send_jov_network_repair_success(true)", "send_jov_network_repair_end",
                           "send_cloud_service_process_start_repair_success(true)",
                           "send_cloud_service_process_start_repair_end",
                           "send_update_proxy_repair_success(true)", "send_update_proxy_repair_end"}));
    // The network repair ends the writer and starts the service; the start repair then ends that
    // same service, which gives the jovcloudsvr.exe line. The second start writes no line of its
    // own: its success shows in the signal and in the two services counted below.
    EXPECT_EQ(log.take(), QStringList({u("设置Trevassa云代理成功"), u("进程jov.exe存在 该进程关闭成功"),
                                       u("云服务进程可以正常启动"),
                                       u("进程jovcloudsvr.exe存在 该进程关闭成功"), u("<结束检测>"), ""}));

    RegistryStore& store = world.registry();
    // User and password are written as empty values, so no sign-in data of an older proxy stays
    // behind with the new address.
    EXPECT_EQ(store.readKey(kCloudProxy),
              Values({{"hostname", "192.0.2.30"}, {"password", ""}, {"port", "37070"}, {"user", ""}}));
    EXPECT_EQ(store.readKey(OfficeProxySettings::backupKey(kCloudProxy)), cloudBefore);
    EXPECT_TRUE(store.readKey(kUpdateProxy).isEmpty());
    EXPECT_EQ(store.readKey(OfficeProxySettings::backupKey(kUpdateProxy)), updateBefore);

    // Only the top level is listed: dovi_1 must be gone together with its subfolder, not just
    // emptied.
    EXPECT_EQ(QDir(pool).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"keep"}));
    EXPECT_EQ(test::readFile(world.path("elsewhere/target/kept.txt")), "kept");
    EXPECT_TRUE(writer.waitForEnd());
    EXPECT_FALSE(outside.waitForEnd(0));
    ASSERT_EQ(world.opener().services.size(), 2u);
    EXPECT_TRUE(world.opener().services[0]->waitForEnd()) << "the first start was ended before the second";
    EXPECT_TRUE(controller.isCloudServiceRunning());
}

// Each case breaks one thing and calls one repair directly, without a run around it. The whole log
// is compared, so a repair that went on after its failure would add a line and be caught.
TEST(Repairs, EachRepairReportsWhyItFailed) {
    const struct {
        const char* name;
        std::function<void(DetectWorld&)> arrange;
        bool network;
        QStringList lines;
    } cases[] = {
        {"no proxy address",
         [](DetectWorld& world) { world.set("proxy/address", ""); },
         true,
         {u("设置Trevassa云代理失败")}},
        {"settings store cannot be written",
         [](DetectWorld& world) {
             // The path uses registry.ini as a folder, so a store placed there cannot be written.
             // The address is fine in this case; it is the write that fails.
             world.set("platform/registry_file", world.path("registry.ini/inside.ini"));
         },
         true,
         {u("设置Trevassa云代理失败")}},
        {"service does not come",
         [](DetectWorld& world) { world.opener().service = LaunchingOpener::Service::Never; },
         true,
         {u("设置Trevassa云代理成功"), u("云服务进程不能正常启动")}},
        {"no plug-in pool", [](DetectWorld&) {}, false, {u("未找到云服务进程相关插件目录")}},
        {"launcher cannot be opened",
         [](DetectWorld& world) {
             // With the pool in place the repair gets past the failure of the case before and
             // reaches the launcher.
             QDir().mkpath(world.pluginPool());
             world.opener().service = LaunchingOpener::Service::OpenFails;
         },
         false,
         {u("云服务进程启动失败")}},
    };
    for (const auto& c : cases) {
        DetectWorld world;
        world.installSuite();
        c.arrange(world);
        Controller::Options options = world.options();
        // The store is built anew from the path in the settings, so that a case which changes that
        // path is given a store at the changed place.
        options.platform.registry = std::make_shared<RegistryStore>(options.settings.platform.registryFile);
        Controller controller(std::move(options));
        LogTail log(world);
        EXPECT_FALSE(c.network ? controller.repairJovNetwork() : controller.repairCloudServiceStart())
            << c.name;
        EXPECT_EQ(log.take(), c.lines) << c.name;
    }
}

TEST(Repairs, AWindowOfTheSuiteStopsTheServiceRepairBeforeAnythingIsDeleted) {
    test::XvfbServer x;
    ASSERT_TRUE(x.isRunning());
    DetectWorld world;
    world.installSuite();
    world.display = x.display();
    // A folder the repair would delete if it got that far; its survival shows that the kill comes
    // before the clean-up.
    ASSERT_TRUE(QDir().mkpath(world.pluginPool() + "/dovi_1"));
    Controller controller(world.options());
    LogTail log(world);
    ASSERT_TRUE(world.startProgram("jov.exe", world.installRoot(), {"--window=mapped"}).isReady());
    EXPECT_FALSE(controller.repairCloudServiceStart());
    // Two lines: the first names the program in the way, the second is the repair's own and tells
    // the user what to do.
    EXPECT_EQ(log.take(), QStringList({u("进程jov.exe存在 该进程有打开的窗口，未关闭"),
                                       u("清理进程失败，请重启电脑重试")}));
    EXPECT_TRUE(QFileInfo(world.pluginPool() + "/dovi_1").isDir());
    EXPECT_TRUE(world.opener().launched.isEmpty());
}

// A plug-in folder the user may not delete (root may delete anything: the tool runs as another
// user then) fails the clean-up at that folder, which the line names.
TEST(Repairs, PluginFolderThatCannotBeDeletedIsNamed) {
    QTemporaryDir folder;
    const QString data = folder.filePath("appdata");
    const QString pool = data + "/trevassa/jov/addons/pool/win-i386";
    ASSERT_TRUE(QDir().mkpath(pool + "/dovi_1") && QDir().mkpath(pool + "/trpt_2"));
    ASSERT_TRUE(test::writeFile(pool + "/trpt_2/held.dat", "held"));
    const bool asRoot = geteuid() == 0;
    if (asRoot && !test::canRunUnprivileged()) {
        GTEST_SKIP() << "root cannot run the tool as another user here";
    }
    // The user may change the tree except inside trpt_2.
    const auto open = QFile::Permissions(0x7777);
    // Reading and entering are allowed, writing is not. Removing an entry needs write permission
    // on the folder that holds it, so held.dat cannot go and trpt_2 cannot be emptied, whatever
    // the file's own permissions are.
    const auto closed = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    // The other user must get through every folder on the way: the loop climbs from win-i386 to
    // appdata and stops at the temporary folder, which no longer starts with data and is therefore
    // put in first.
    QStringList folders{folder.path()};
    for (QString at = pool; at.startsWith(data); at = QFileInfo(at).path()) {
        folders << at;
    }
    for (const QString& each : folders + QStringList({data, pool + "/dovi_1"})) {
        QFile::setPermissions(each, open);
    }
    // Set after the loop and before the tool starts, as the setup itself had to write into this
    // folder.
    QFile::setPermissions(pool + "/trpt_2", closed);
    const QStringList arguments{"clean-plugins", data, pool};
    const test::UnprivilegedRun run =
        asRoot ? test::runUnprivileged(DETECT_CHECK_TOOL, arguments) : test::UnprivilegedRun{};
    QString output = run.output;
    if (!asRoot) {
        test::runProgram(DETECT_CHECK_TOOL, arguments, &output);
    }
    // Opened again before the checks, and so that the temporary folder can be removed at the end
    // when the test does not run as root.
    QFile::setPermissions(pool + "/trpt_2", open);
    // The tool names the folder by its resolved path, which differs from the written one where the
    // temporary folder is reached through a link.
    const QString canonicalPool = QFileInfo(pool).canonicalFilePath();
    EXPECT_EQ(output.trimmed().split('\n'),
              QStringList({u("删除云服务插件目录") + canonicalPool + u("/trpt_2失败"), "cleaned=0"}));
    // dovi_1 was deleted before the clean-up failed at trpt_2, and it is not put back.
    EXPECT_FALSE(QFileInfo::exists(pool + "/dovi_1"));
    EXPECT_EQ(test::readFile(pool + "/trpt_2/held.dat"), "held");
}

}  // namespace
}  // namespace pellora::detect
