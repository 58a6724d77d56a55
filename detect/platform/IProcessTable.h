#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <optional>
#include <vector>

namespace pellora::detect {

// One running process as the process table shows it.
struct ProcessInfo {
    qint64 pid = 0;
    // Base name of its executable, else its command name; bytes as the system reports them.
    QByteArray name;
    // Full path of its executable; empty when it cannot be read (another user's process).
    QByteArray executable;
    uid_t realUid = 0;
    uid_t effectiveUid = 0;
};

// The machine's processes.
class IProcessTable {
public:
    virtual ~IProcessTable() = default;
    // Every running process this process can see, in ascending pid order, without a cap.
    virtual std::vector<ProcessInfo> processes() const = 0;
    // One process; none when it does not run (or has ended and waits to be reaped).
    virtual std::optional<ProcessInfo> process(qint64 pid) const = 0;
    // Ends a process of the current user that still runs the executable it ran when it was
    // listed: asks it to end, then forces it after a grace period. True when it has ended.
    virtual bool terminate(const ProcessInfo& process) = 0;
};

}  // namespace pellora::detect
