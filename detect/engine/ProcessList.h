#pragma once

#include <QByteArray>
#include <QMap>

namespace pellora::detect {

class IProcessTable;
class IWindowList;

// Processes by name: the base name as the system reports it (bytes, so the map is ordered by
// them) to the process id; a later process of the same name replaces an earlier one.
using ProcessMap = QMap<QByteArray, qint64>;

// The name of a running process, "<unknown>" when it cannot be read.
QByteArray processNameById(const IProcessTable& table, qint64 pid);
// Every process; each name is also written to the diagnostic output.
bool listAllProcesses(const IProcessTable& table, ProcessMap& processes);
// The processes that own a visible top-level window, walked from the topmost window down. False
// when the windows cannot be listed: then the processes that count as showing one (OpenWindows),
// so that a check before ending programs waits for them as the ending itself would.
bool listWindowProcesses(const IWindowList& windows, const IProcessTable& table, ProcessMap& processes);

}  // namespace pellora::detect
