// The firewall state as this machine's sources give it: nft in a network namespace of the test's
// own, whose rule set the test writes; and, as a user who may not read any rule set, ufw's settings
// file and service state and firewalld's own answer, from a folder and commands the test sets up.
#include "platform/LinuxFirewall.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "DetectTestSupport.h"
#include "Namespaces.h"
#include "PeFixtures.h"

namespace pellora::detect {
namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

int allProfiles(IFirewall& firewall) {
    const int state = firewall.profileState(FirewallProfile::Public);
    EXPECT_EQ(firewall.profileState(FirewallProfile::Private), state);
    EXPECT_EQ(firewall.profileState(FirewallProfile::Domain), state);
    return state;
}

TEST(NftablesFirewall, ReadsTheRuleSetOfItsNetworkNamespace) {
    const struct {
        const char* rules;
        int state;
    } cases[] = {
        {"", 0},
        {"table inet filter {\n chain input { type filter hook input priority 0; policy drop; }\n}\n", 1},
        {"table ip filter {\n chain input { type filter hook input priority 0; policy accept; }\n}\n"
         "table ip6 filter {\n chain output { type filter hook output priority 0; policy drop; }\n}\n",
         0},
        {"table ip6 guard {\n chain in { type filter hook input priority 10; policy drop; }\n}\n", 1},
    };
    for (const auto& c : cases) {
        test::PrivateNetwork network;
        if (!network.isActive()) {
            GTEST_SKIP() << "no network namespace of the test's own: " << network.error().toStdString();
        }
        QTemporaryDir folder;
        if (*c.rules) {
            ASSERT_TRUE(test::writeFile(folder.filePath("rules.nft"), c.rules));
            QString output;
            ASSERT_EQ(test::runProgram("/usr/sbin/nft", {"-f", folder.filePath("rules.nft")}, &output), 0)
                << output.toStdString();
        }
        NftablesFirewall firewall;
        EXPECT_EQ(allProfiles(firewall), c.state) << c.rules;
    }
}

TEST(NftablesFirewall, ProgramThatFailsOrIsMissingMeansUnreadable) {
    for (const char* program : {"/bin/false", "/nonexistent/nft"}) {
        NftablesFirewall firewall(program);
        EXPECT_EQ(allProfiles(firewall), -1) << program;
    }
}

// ufw's settings file as ufw ships it, enabled or not.
QByteArray ufwSettings(const char* enabled) {
    return QByteArray(
               "# /etc/ufw/ufw.conf\n#\n\n"
               "# Set to yes to start on boot. If setting this remotely, be sure to add a rule\n"
               "# to allow your remote connection before starting ufw. Eg: 'ufw allow 22/tcp'\n"
               "ENABLED=") +
           enabled +
           "\n\n# Please use the 'ufw' command to set the loglevel. Eg: 'ufw logging medium'.\n"
           "# See 'man ufw' for details.\nLOGLEVEL=low\n";
}

// A machine's firewall sources in a folder every user may read: ufw's settings file below it as
// below "/", and stand-ins of systemctl and firewall-cmd that answer as those commands do, and only
// to the one question the reader must ask (anything else is answered as an error).
class FirewallSources {
public:
    FirewallSources() {
        QDir().mkpath(root() + "/etc/ufw");
        for (const QString& folder : {folder_.path(), root(), root() + "/etc", root() + "/etc/ufw"}) {
            QFile::setPermissions(folder, QFile::Permissions(0x7755));
        }
    }

    QString root() const { return folder_.filePath("root"); }

    void ufw(const QByteArray& settings) {
        ASSERT_TRUE(test::writeFile(root() + "/etc/ufw/ufw.conf", settings));
        QFile::setPermissions(root() + "/etc/ufw/ufw.conf", QFile::Permissions(0x6444));
    }
    // systemd's answer about ufw's service ("active", "inactive", ...); empty: systemd does not run.
    void ufwService(const QByteArray& state, int exitCode) {
        command("systemctl", "is-active ufw.service",
                state.isEmpty()
                    ? "echo \"System has not been booted with systemd as init system (PID 1).\" >&2"
                    : "echo " + state,
                exitCode);
    }
    void firewalld(const QByteArray& state, int exitCode) {
        command("firewall-cmd", "--state", "echo '" + state + "'", exitCode);
    }

    // The tool's arguments: nft as installed, which only root may ask.
    QStringList arguments() const {
        return {"firewall", "--nft=/usr/sbin/nft", "--root=" + root(),
                "--systemctl=" + folder_.filePath("systemctl"),
                "--firewall-cmd=" + folder_.filePath("firewall-cmd")};
    }

private:
    void command(const QString& name, const QByteArray& question, const QByteArray& answer, int exitCode) {
        const QString path = folder_.filePath(name);
        ASSERT_TRUE(test::writeFile(path, "#!/bin/sh\n[ \"$*\" = '" + question +
                                              "' ] || { echo \"unknown: $*\" >&2; exit 64; }\n" + answer +
                                              "\nexit " + QByteArray::number(exitCode) + "\n"));
        QFile::setPermissions(path, QFile::Permissions(0x7555));
    }

    QTemporaryDir folder_;
};

// The check as a user who may not read the kernel's rule set: what ufw and firewalld keep for
// every user decides; only where neither can be read is the state unknown.
TEST(LinuxFirewall, OrdinaryUserReadsTheFirewallManagersState) {
    const bool asRoot = geteuid() == 0;
    if (asRoot && !test::canRunUnprivileged()) {
        GTEST_SKIP() << "root cannot run the check as another user here";
    }
    const QString on = "send_firewall_detect_failed|" + u("防火墙为打开状态");
    const QString off = u("防火墙为关闭状态");
    const QString unknown = "send_firewall_detect_failed|" + u("无法检查防火墙状态");
    const struct {
        const char* name;
        std::function<void(FirewallSources&)> arrange;
        QString states;
        QString report;
    } cases[] = {
        {"nothing installed", [](FirewallSources&) {}, "-1 -1 -1", unknown},
        {"ufw enabled, its service active",
         [](FirewallSources& s) {
             s.ufw(ufwSettings("yes"));
             s.ufwService("active", 0);
         },
         "1 1 1", on},
        {"ufw not enabled",
         [](FirewallSources& s) {
             s.ufw(ufwSettings("no"));
             s.ufwService("active", 0);
         },
         "0 0 0", off},
        {"ufw enabled, its service stopped",
         [](FirewallSources& s) {
             s.ufw(ufwSettings("yes"));
             s.ufwService("inactive", 3);
         },
         "0 0 0", off},
        {"ufw enabled, no systemd to ask",
         [](FirewallSources& s) {
             s.ufw(ufwSettings("\"yes\""));
             s.ufwService("", 1);
         },
         "1 1 1", on},
        {"ufw's settings unreadable",
         [](FirewallSources& s) {
             s.ufw(ufwSettings("yes"));
             QFile::setPermissions(s.root() + "/etc/ufw/ufw.conf", QFile::ReadOwner | QFile::WriteOwner);
             s.ufwService("active", 0);
         },
         asRoot ? "-1 -1 -1" : "1 1 1", asRoot ? unknown : on},
        {"firewalld running", [](FirewallSources& s) { s.firewalld("running", 0); }, "1 1 1", on},
        {"firewalld not running", [](FirewallSources& s) { s.firewalld("not running", 252); }, "0 0 0", off},
        {"firewalld failed to start", [](FirewallSources& s) { s.firewalld("failed", 251); }, "-1 -1 -1",
         unknown},
        {"ufw off, firewalld running",
         [](FirewallSources& s) {
             s.ufw(ufwSettings("no"));
             s.firewalld("running", 0);
         },
         "1 1 1", on},
    };
    for (const auto& c : cases) {
        FirewallSources sources;
        c.arrange(sources);
        QString output;
        if (asRoot) {
            const test::UnprivilegedRun run = test::runUnprivileged(DETECT_CHECK_TOOL, sources.arguments());
            ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.output.toStdString();
            output = run.output;
        } else {
            ASSERT_EQ(test::runProgram(DETECT_CHECK_TOOL, sources.arguments(), &output), 0) << c.name;
        }
        EXPECT_EQ(output.section('\n', 0, 0), c.states) << c.name;
        EXPECT_EQ(output.section('\n', 1, 1), c.report) << c.name;
    }
}

}  // namespace
}  // namespace pellora::detect
