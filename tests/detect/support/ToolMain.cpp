// What the permission tests run as an unprivileged user (root passes every permission check):
//
//   detect-check-tool dir-usable FOLDER   prints "exists readable writable usable" as 0 or 1
//   detect-check-tool firewall [NFT]      prints the three profile states and the check's report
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
#include "platform/NftablesFirewall.h"
#include "platform/SystemClock.h"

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
        NftablesFirewall firewall(arguments.value(2, NftablesFirewall::kDefaultProgram));
        out << firewall.profileState(FirewallProfile::Public) << ' '
            << firewall.profileState(FirewallProfile::Private) << ' '
            << firewall.profileState(FirewallProfile::Domain) << '\n';
        out << FirewallCheck::detectFirewall(firewall).describe().join('|') << '\n';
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
