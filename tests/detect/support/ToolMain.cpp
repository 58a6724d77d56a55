// What the permission tests run as an unprivileged user (root passes every permission check):
//
//   detect-check-tool dir-usable FOLDER   prints "exists readable writable usable" as 0 or 1
//   detect-check-tool firewall [--nft=PROGRAM] [--root=FOLDER] [--systemctl=PROGRAM]
//                     [--firewall-cmd=PROGRAM]
//                                         prints the three profile states and the check's report,
//                                         read from this machine's sources or the ones given
//   detect-check-tool windows             prints the processes of the session's windows, or
//                                         "unreadable"
//   detect-check-tool clock               prints whether the clock may be set and was set
//   detect-check-tool clean-plugins DATA FOLDER
//                                         deletes the plug-in folders of FOLDER, a pool inside the
//                                         data folder DATA; prints the report's lines and the result

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include "engine/FileProbes.h"
#include "engine/FirewallCheck.h"
#include "engine/PluginFolders.h"
#include "platform/LinuxFirewall.h"
#include "platform/SystemClock.h"
#include "platform/XcbWindowList.h"

using namespace pellora::detect;

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules("pellora.detect.debug=false");
    const QStringList arguments = application.arguments();
    QTextStream out(stdout);
    const QString command = arguments.value(1);
    if (command == "dir-usable" && arguments.size() == 3) {
        const QString folder = arguments[2];
        out << int(FileProbes::dirExists(folder)) << ' ' << int(FileProbes::dirReadable(folder)) << ' '
            << int(FileProbes::dirWritable(folder)) << ' ' << int(FileProbes::dirUsable(folder)) << '\n';
        return 0;
    }
    if (command == "firewall") {
        LinuxFirewall::Sources sources;
        const std::pair<const char*, QString*> options[] = {{"--nft=", &sources.nftProgram},
                                                            {"--root=", &sources.rootFolder},
                                                            {"--systemctl=", &sources.systemctlProgram},
                                                            {"--firewall-cmd=", &sources.firewallCmdProgram}};
        for (const QString& argument : arguments.mid(2)) {
            for (const auto& [prefix, value] : options) {
                if (argument.startsWith(QLatin1String(prefix))) {
                    *value = argument.mid(int(qstrlen(prefix)));
                }
            }
        }
        LinuxFirewall firewall(sources);
        out << firewall.profileState(FirewallProfile::Public) << ' '
            << firewall.profileState(FirewallProfile::Private) << ' '
            << firewall.profileState(FirewallProfile::Domain) << '\n';
        out << FirewallCheck::detectFirewall(firewall).describe().join('|') << '\n';
        return 0;
    }
    if (command == "windows") {
        const std::optional<std::vector<qint64>> pids = XcbWindowList().visibleWindowProcesses();
        if (!pids) {
            out << "unreadable\n";
            return 0;
        }
        QStringList listed;
        for (const qint64 pid : *pids) {
            listed << QString::number(pid);
        }
        out << listed.join(' ') << '\n';
        return 0;
    }
    if (command == "clock") {
        // Run only without the right to set the clock: nothing here can change it then.
        SystemClock clock;
        const bool may = clock.maySetTime();
        out << "may=" << int(may) << " set=" << int(!may && clock.setUtc(clock.nowUtc())) << '\n';
        return 0;
    }
    if (command == "clean-plugins" && arguments.size() == 4) {
        StepReport report;
        const bool cleaned = PluginFolders(arguments[2], {}).cleanPluginFolders(arguments[3], report);
        for (const QString& line : report.lines()) {
            out << line << '\n';
        }
        out << "cleaned=" << int(cleaned) << '\n';
        return 0;
    }
    out << "unknown command\n";
    return 2;
}
