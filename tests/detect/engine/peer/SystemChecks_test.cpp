// The system checks on the machine itself: processes of children under the names of security
// and office programs, windows on a display of the test's own, the firewall of a network
// namespace of the test's own, and folders as an unprivileged user sees them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include "ChildProgram.h"
#include "DetectTestSupport.h"
#include "Namespaces.h"
#include "PeFixtures.h"
#include "XvfbServer.h"
#include "engine/FirewallCheck.h"
#include "engine/ProcessList.h"
#include "engine/SecurityProgramCheck.h"
#include "platform/NftablesFirewall.h"
#include "platform/ProcProcessTable.h"
#include "platform/XcbWindowList.h"

namespace pellora::detect {
namespace {

// The checks run against real processes, a real X display, real nftables rules and real file
// permissions, and their results are compared as process maps or report lines. Each test first
// sets up the state and confirms that it is ready, because a check sees only what exists when it
// is called. The process map filled by listAllProcesses is the input of detectVirus. The firewall
// and folder tests are skipped where the process lacks the rights to set up their state.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The machine's process table as it is, narrowed to the test's own children: other tests may run
// programs of the same names at the same time.
class ChildrenOnly : public IProcessTable {
public:
    explicit ChildrenOnly(std::vector<qint64> pids) : pids_(std::move(pids)) {}
    // Reads the real table anew on each call and keeps its order. The match is by pid, so a
    // program of the same name started by another test is dropped.
    std::vector<ProcessInfo> processes() const override {
        std::vector<ProcessInfo> children;
        for (const ProcessInfo& process : table_.processes()) {
            if (std::find(pids_.begin(), pids_.end(), process.pid) != pids_.end()) {
                children.push_back(process);
            }
        }
        return children;
    }
    // Not narrowed: a lookup by pid reaches every process of the machine.
    std::optional<ProcessInfo> process(qint64 pid) const override { return table_.process(pid); }
    // Always refuses, so nothing can be ended through this table.
    bool terminate(const ProcessInfo&) override { return false; }

private:
    ProcProcessTable table_;
    std::vector<qint64> pids_;
};

TEST(SecurityProgramCheck, FindsRunningSecurityProgramsAmongTheProcesses) {
    test::ChildProgram tray("360tray.exe");
    test::ChildProgram kaspersky("AVP.EXE");
    test::ChildProgram writer("jov.exe");
    ASSERT_TRUE(tray.isReady() && kaspersky.isReady() && writer.isReady());
    ProcessMap processes;
    // With the writer alone in the map, the report must name no security program although two are
    // running: detectVirus judges the map it is given, not the machine.
    ASSERT_TRUE(listAllProcesses(ChildrenOnly({writer.pid()}), processes));
    EXPECT_EQ(processes, ProcessMap({{"jov.exe", writer.pid()}}));
    EXPECT_EQ(SecurityProgramCheck::detectVirus(processes).describe(),
              QStringList({u("开始检测安全软件"), u("未发现安全卫士软件")}));

    ASSERT_TRUE(listAllProcesses(ChildrenOnly({tray.pid(), kaspersky.pid(), writer.pid()}), processes));
    EXPECT_EQ(processes.value("360tray.exe"), tray.pid());
    // The name comes back in the upper case the child was started with. This lookup uses the full
    // table, as a pid needs no narrowing.
    EXPECT_EQ(processNameById(ProcProcessTable(), kaspersky.pid()), "AVP.EXE");
    // Both names share one line, separated by a space, and the failure event follows it. The clean
    // report above has no event at all.
    EXPECT_EQ(
        SecurityProgramCheck::detectVirus(processes).describe(),
        QStringList({u("开始检测安全软件"), u("360安全卫士 卡巴斯基 正在运行"), "send_virus_detect_failed"}));
}

TEST(ProcessList, OfficeProgramsCountOnlyWithAVisibleTopLevelWindow) {
    test::XvfbServer x;
    ASSERT_TRUE(x.isRunning());
    // One child for each situation: a window that is shown, one that exists but is not mapped, one
    // that is only a child window, and no window. Only the first may be listed.
    test::ChildProgram writer("jov.exe", {"--window=mapped"}, x.display());
    test::ChildProgram sheets("jovcalc.exe", {"--window=unmapped"}, x.display());
    test::ChildProgram slides("jovshow.exe", {"--window=child"}, x.display());
    test::ChildProgram service("jovcloudsvr.exe", {}, x.display());
    // The windows have to exist before the list is read; otherwise a child that is merely slow
    // would pass for one without a visible window.
    for (test::ChildProgram* child : {&writer, &sheets, &slides, &service}) {
        ASSERT_TRUE(child->isReady()) << child->errorOutput().toStdString();
    }
    ProcessMap windows;
    ASSERT_TRUE(listWindowProcesses(XcbWindowList(x.display()), ProcProcessTable(), windows));
    EXPECT_EQ(windows, ProcessMap({{"jov.exe", writer.pid()}}));
    // No process has pid 0 in the table, so the lookup gives a placeholder name instead of an
    // empty string.
    EXPECT_EQ(processNameById(ProcProcessTable(), 0), "<unknown>");
}

TEST(FirewallCheck, ReportsTheRuleSetOfItsNetworkNamespace) {
    const struct {
        const char* rules;
        QStringList report;
    } cases[] = {
        {"", {u("防火墙为关闭状态")}},
        {"table inet filter {\n chain input { type filter hook input priority 0; policy drop; }\n}\n",
         {"send_firewall_detect_failed", u("防火墙为打开状态")}},
    };
    for (const auto& c : cases) {
        // A new namespace for each case, so that the rules loaded for one case cannot decide
        // another.
        test::PrivateNetwork network;
        if (!network.isActive()) {
            GTEST_SKIP() << "no network namespace of the test's own: " << network.error().toStdString();
        }
        QTemporaryDir folder;
        // With empty rules nft is not run, and the check meets a namespace without any table,
        // which it reports as a firewall that is off.
        if (*c.rules) {
            ASSERT_TRUE(test::writeFile(folder.filePath("rules.nft"), c.rules));
            ASSERT_EQ(test::runProgram("/usr/sbin/nft", {"-f", folder.filePath("rules.nft")}), 0);
        }
        NftablesFirewall firewall;
        EXPECT_EQ(FirewallCheck::detectFirewall(firewall).describe(), c.report) << c.rules;
    }
    // /bin/false fails without printing anything, so no rule set can be read. The report must not
    // call this "off": it carries the same event as an active firewall, with a text of its own.
    NftablesFirewall unreadable("/bin/false");
    EXPECT_EQ(FirewallCheck::detectFirewall(unreadable).describe(),
              QStringList({"send_firewall_detect_failed", u("无法检查防火墙状态")}));
}

// Root may write anywhere: the folder probes are run as a user who may not.
TEST(FileProbes, FolderAnotherUserMayNotWriteIsNotUsable) {
    if (!test::canRunUnprivileged()) {
        GTEST_SKIP() << "only root can run the probes as another user";
    }
    QTemporaryDir folder;
    // QTemporaryDir gives access to its owner alone. Others need read and execute here to reach
    // the folders inside; without them "open" would fail as well.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadOther | QFile::ExeOther);
    const QString closed = folder.filePath("closed");
    const QString open = folder.filePath("open");
    ASSERT_TRUE(QDir().mkpath(closed) && QDir().mkpath(open));
    // Qt keeps one hex digit each for owner, user, group and other, and 7 is read 4 + write 2 +
    // execute 1, so everyone may write here. "closed" keeps the permissions it was created with.
    QFile::setPermissions(open, QFile::Permissions(0x7777));
    ASSERT_TRUE(test::writeFile(open + "/kept.txt", "mine"));
    const struct {
        QString folder;
        QString probes;
    } cases[] = {
        {closed, "1 1 0 0"},
        {open, "1 1 1 1"},
        {folder.filePath("missing"), "0 0 0 0"},
    };
    for (const auto& c : cases) {
        const test::UnprivilegedRun run = test::runUnprivileged(DETECT_CHECK_TOOL, {"dir-usable", c.folder});
        EXPECT_EQ(run.output.trimmed(), c.probes) << c.folder.toStdString();
    }
    // The probe left nothing behind and touched nothing of the user's.
    EXPECT_EQ(QDir(open).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.txt"});
    // The listing compares names only; reading the file back shows that the probe did not
    // overwrite or empty it.
    EXPECT_EQ(test::readFile(open + "/kept.txt"), "mine");
}

}  // namespace
}  // namespace pellora::detect
