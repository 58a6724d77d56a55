/*
 * Finds the running programs of the office suite and ends those that show no window. The
 * constructor settles once, as suiteFolder_, which folder a program must lie under; left empty,
 * that folder matches no process. killProcesses() filters the process table by name, user and
 * folder, then goes through the matches and writes what became of each.
 */
#include "engine/OfficeProcesses.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>

#include "engine/Diagnostics.h"
#include "engine/OfficeRegistry.h"
#include "engine/OpenWindows.h"
#include "platform/IProcessTable.h"

namespace pellora::detect {

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The added '/' keeps out sibling folders: with "/opt/suite", the program /opt/suite2/jov.exe does
// not match.
bool liesUnder(const QByteArray& executable, const QString& folder) {
    // The executable as /proc shows it is canonical already.
    return !folder.isEmpty() && QString::fromUtf8(executable).startsWith(folder + "/");
}

}  // namespace

OfficeProcesses::OfficeProcesses(IProcessTable& table, const IWindowList& windows, const QString& installRoot)
    : table_(table), windows_(windows) {
    // No refusal is noted here, so killProcesses() finds nothing in scope and adds no line.
    if (installRoot.isEmpty()) {
        return;
    }
    // A relative value would be resolved against this program's working directory, which has
    // nothing to do with the suite.
    if (!QDir::isAbsolutePath(installRoot)) {
        refusal_ = u("注册表下的安装目录不是绝对路径，不关闭任何进程");
        return;
    }
    // "/jov" cuts to nothing: its folder is the root.
    const QString parent = OfficeRegistry::parentOf(installRoot);
    const QFileInfo folder(parent.isEmpty() ? QStringLiteral("/") : parent);
    // A folder that does not exist holds no process.
    const QString canonical = folder.isDir() ? folder.canonicalFilePath() : QString();
    // Compared after links are resolved, so a parent that is a link to the root is refused as
    // well.
    if (canonical == QLatin1String("/")) {
        refusal_ = u("注册表下的安装目录的父目录为根目录，不关闭任何进程");
        return;
    }
    suiteFolder_ = canonical;
}

bool OfficeProcesses::isOfficeProgram(const QByteArray& name) {
    static const QStringList names = {"jov.exe", "jovcalc.exe", "jovshow.exe"};
    return names.contains(QString::fromUtf8(name).toLower());
}

bool OfficeProcesses::killProcesses(const QStringList& names, StepReport& report) {
    // The refusal is only logged. The search below still runs, matches nothing because
    // suiteFolder_ is empty, and the result is true.
    if (!refusal_.isEmpty()) {
        report.line(refusal_);
    }
    const uid_t self = getuid();
    std::vector<ProcessInfo> found;
    for (const ProcessInfo& process : table_.processes()) {
        // The process name is lowered but the list is not, so a name passed with capitals would
        // never match.
        if (!names.contains(QString::fromUtf8(process.name).toLower())) {
            continue;
        }
        if (process.realUid != self || !liesUnder(process.executable, suiteFolder_)) {
            qCDebug(detectDiagnostics) << "not the office suite's:" << process.pid << process.executable;
            continue;
        }
        found.push_back(process);
    }
    if (found.empty()) {
        return true;
    }
    // In the order of the names, as the process list gives them.
    std::stable_sort(found.begin(), found.end(),
                     [](const ProcessInfo& a, const ProcessInfo& b) { return a.name < b.name; });
    const OpenWindows open(windows_);

    // One process left running makes the result false, but the loop goes on to the others.
    bool ended = true;
    for (const ProcessInfo& process : found) {
        QString line = u("进程") + QString::fromUtf8(process.name) + u("存在 ");
        if (open.counts(process)) {
            line += open.areListed() ? u("该进程有打开的窗口，未关闭")
                                     : u("无法读取窗口列表，视为有打开的窗口，未关闭");
            ended = false;
        } else if (table_.terminate(process)) {
            line += u("该进程关闭成功");
        } else {
            line += u("该进程关闭失败");
            ended = false;
        }
        report.line(line);
    }
    return ended;
}

}  // namespace pellora::detect
