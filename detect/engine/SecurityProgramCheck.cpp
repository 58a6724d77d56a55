/*
 * Compares the names of running processes with a fixed table of security programs and reports the
 * ones found. The result is a start line and a closing line; the failure event is added only when
 * at least one program matched.
 */
#include "engine/SecurityProgramCheck.h"

#include "engine/Diagnostics.h"

namespace pellora::detect {

const QMap<QString, QString>& SecurityProgramCheck::table() {
    static const QMap<QString, QString> programs = {
        {"360tray.exe", QString::fromUtf8("360安全卫士")}, {"zelvortray.exe", "Zelvor"},
        {"qqpctray.exe", QString::fromUtf8("电脑管家")},   {"baiduan.exe", QString::fromUtf8("百度管家")},
        {"rstray.exe", QString::fromUtf8("瑞星杀毒")},     {"avp.exe", QString::fromUtf8("卡巴斯基")},
        {"mfefire.exe", QString::fromUtf8("迈克菲")},
    };
    return programs;
}

StepReport SecurityProgramCheck::detectVirus(const ProcessMap& processes) {
    StepReport report;
    report.line(QString::fromUtf8("开始检测安全软件"));
    qCDebug(detectDiagnostics).noquote() << QString::fromUtf8("\n开始检测安全软件");
    qCDebug(detectDiagnostics).noquote() << QString::fromUtf8("获取用户进程完毕");
    QString found;
    for (auto entry = processes.cbegin(); entry != processes.cend(); ++entry) {
        // The table's keys are in lower case, so the process name is lowered before the lookup:
        // "360Tray.exe" finds "360tray.exe".
        const auto program = table().constFind(QString::fromUtf8(entry.key()).toLower());
        if (program != table().cend()) {
            // The trailing space separates the names and also sets the last one off from the words
            // added in the closing line.
            found += *program + " ";
        }
    }
    qCDebug(detectDiagnostics).noquote() << QString::fromUtf8("比对用户进程和杀毒软件完毕\n");
    if (found.isEmpty()) {
        return report.line(QString::fromUtf8("未发现安全卫士软件"));
    }
    return report.line(found + QString::fromUtf8("正在运行")).event(DetectEvent::VirusDetectFailed);
}

}  // namespace pellora::detect
