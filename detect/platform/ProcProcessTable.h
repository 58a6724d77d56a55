#pragma once

#include <QString>

#include "platform/IProcessTable.h"

namespace pellora::detect {

// The process table read from /proc: the name is the base name of /proc/PID/exe, or
// /proc/PID/comm where the link cannot be read. A process is ended through a pidfd, so that a
// pid reused in the meantime is never hit: SIGTERM, and SIGKILL when it has not ended within the
// grace period.
class ProcProcessTable : public IProcessTable {
public:
    explicit ProcProcessTable(int graceMs = 3000, const QString& procRoot = "/proc");

    std::vector<ProcessInfo> processes() const override;
    std::optional<ProcessInfo> process(qint64 pid) const override;
    bool terminate(const ProcessInfo& process) override;

private:
    int graceMs_;
    QString procRoot_;
};

}  // namespace pellora::detect
