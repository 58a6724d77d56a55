/*
 * Fills maps from process name to process id, either with every process in the table or with those
 * that show a window. Both functions empty the map first and write the resulting names to the
 * diagnostic output.
 */
#include "engine/ProcessList.h"

#include "engine/Diagnostics.h"
#include "engine/OpenWindows.h"
#include "platform/IProcessTable.h"

namespace pellora::detect {

namespace {

const QByteArray kUnknown = "<unknown>";

void printNames(const ProcessMap& processes) {
    for (auto entry = processes.cbegin(); entry != processes.cend(); ++entry) {
        qCDebug(detectDiagnostics).noquote() << QString::fromUtf8(entry.key());
    }
}

}  // namespace

QByteArray processNameById(const IProcessTable& table, qint64 pid) {
    const std::optional<ProcessInfo> process = table.process(pid);
    return process ? process->name : kUnknown;
}

bool listAllProcesses(const IProcessTable& table, ProcessMap& processes) {
    processes.clear();
    for (const ProcessInfo& process : table.processes()) {
        processes.insert(process.name, process.pid);
    }
    printNames(processes);
    return true;
}

bool listWindowProcesses(const IWindowList& windows, const IProcessTable& table, ProcessMap& processes) {
    processes.clear();
    const OpenWindows open(windows);
    if (open.areListed()) {
        // When two listed processes share a name, the one further down the window order stays: 10
        // and then 20, both named "a", leave "a" with 20.
        for (const qint64 pid : open.listedProcesses()) {
            const QByteArray name = processNameById(table, pid);
            // A process may end between the two listings; without this test it would enter the map
            // under the placeholder name.
            if (name != kUnknown) {
                processes.insert(name, pid);
            }
        }
    } else {
        qCDebug(detectDiagnostics)
            << "the windows cannot be listed: the office programs count as showing one";
        for (const ProcessInfo& process : table.processes()) {
            if (open.counts(process)) {
                processes.insert(process.name, process.pid);
            }
        }
    }
    printNames(processes);
    // False tells the caller that the map rests on the office program rule and not on real
    // windows.
    return open.areListed();
}

}  // namespace pellora::detect
