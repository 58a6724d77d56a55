#include "engine/OfficeProcesses.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <set>

#include "engine/Diagnostics.h"
#include "platform/IProcessTable.h"
#include "platform/IWindowList.h"

namespace pellora::detect {

namespace {

QString canonicalFolder(const QString& folder) {
    if (!QDir::isAbsolutePath(folder)) {
        return QString();
    }
    const QFileInfo info(folder);
    return info.isDir() ? info.canonicalFilePath() : QString();
}

bool liesUnder(const QByteArray& executable, const QString& folder) {
    // The executable as /proc shows it is canonical already.
    const QString path = QString::fromUtf8(executable);
    return !folder.isEmpty() && path.startsWith(folder == "/" ? folder : folder + "/");
}

}  // namespace

OfficeProcesses::OfficeProcesses(IProcessTable& table, const IWindowList& windows,
                                 const QString& installFolder)
    : table_(table), windows_(windows), installFolder_(canonicalFolder(installFolder)) {}

bool OfficeProcesses::killProcesses(const QStringList& names, StepReport& report) {
    const uid_t self = getuid();
    std::vector<ProcessInfo> found;
    for (const ProcessInfo& process : table_.processes()) {
        if (!names.contains(QString::fromUtf8(process.name).toLower())) {
            continue;
        }
        if (process.realUid != self || !liesUnder(process.executable, installFolder_)) {
            qCDebug(detectDiagnostics) << "not the office suite's:" << process.pid << process.executable;
            continue;
        }
        found.push_back(process);
    }
    // In the order of the names, as the process list gives them.
    std::stable_sort(found.begin(), found.end(),
                     [](const ProcessInfo& a, const ProcessInfo& b) { return a.name < b.name; });
    const std::vector<qint64> shown = windows_.visibleWindowProcesses();
    const std::set<qint64> withWindow(shown.begin(), shown.end());

    bool ended = true;
    for (const ProcessInfo& process : found) {
        QString line =
            QString::fromUtf8("进程") + QString::fromUtf8(process.name) + QString::fromUtf8("存在 ");
        if (withWindow.count(process.pid) > 0) {
            line += QString::fromUtf8("该进程有打开的窗口，未关闭");
            ended = false;
        } else if (table_.terminate(process)) {
            line += QString::fromUtf8("该进程关闭成功");
        } else {
            line += QString::fromUtf8("该进程关闭失败");
            ended = false;
        }
        report.line(line);
    }
    return ended;
}

}  // namespace pellora::detect
