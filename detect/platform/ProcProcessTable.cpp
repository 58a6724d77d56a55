/*
 * Reads processes from the proc folder and ends one of them on request. processes() lists the
 * numeric folders and lets process() read each, so both apply the same rules about what counts as
 * running. terminate() takes an entry read earlier, opens a pidfd for its pid, reads the process
 * again and compares before it signals. That order matters: a check made before the pidfd was open
 * could describe a different process from the one signalled.
 */
#include "platform/ProcProcessTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>

namespace pellora::detect {

namespace {

// A file that cannot be opened reads as empty, which process() turns into no process or no name.
QByteArray readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.read(64 * 1024);
}

QByteArray readLink(const QString& path) {
    char target[4096];
    const ssize_t length = readlink(QFile::encodeName(path).constData(), target, sizeof(target));
    // readlink neither ends the text with a zero nor reports truncation, so a completely filled
    // buffer is treated as a cut-off path and dropped.
    if (length <= 0 || size_t(length) >= sizeof(target)) {
        return QByteArray();
    }
    QByteArray link(target, int(length));
    // An executable replaced or removed after the start is still the process's own.
    static const QByteArray deleted = " (deleted)";
    if (link.endsWith(deleted)) {
        link.chop(deleted.size());
    }
    return link;
}

// The fields of a "Name:\tvalue" line of /proc/PID/status.
QList<QByteArray> statusField(const QByteArray& status, const QByteArray& name) {
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(name + ":")) {
            // simplified() turns the tabs into single spaces: "Uid:\t1000\t1000\t1000\t1000" gives
            // four fields, the real uid first and the effective one second.
            return line.mid(name.size() + 1).simplified().split(' ');
        }
    }
    return {};
}

// Positive once the process has ended, 0 when the time ran out, negative on an error. A pidfd
// becomes readable at the end of the process, so this also works for processes that are not our
// children.
int waitForExit(int pidfd, int timeoutMs) {
    pollfd entry{pidfd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready;
}

// ESRCH counts as success because the process is already gone; the wait that follows settles
// whether it has ended.
bool sendSignal(int pidfd, int signal) {
    return syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0 || errno == ESRCH;
}

// Closes the pidfd on every return from terminate(). Copying is disabled because two owners would
// close the same descriptor twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

ProcProcessTable::ProcProcessTable(int graceMs, const QString& procRoot)
    : graceMs_(graceMs), procRoot_(procRoot) {}

std::vector<ProcessInfo> ProcProcessTable::processes() const {
    std::vector<ProcessInfo> list;
    const QStringList entries = QDir(procRoot_).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid <= 0) {
            continue;
        }
        // A process can end between the listing and this read; it is then left out.
        if (std::optional<ProcessInfo> info = process(pid)) {
            list.push_back(std::move(*info));
        }
    }
    // Folder names sort as text, with "10" before "9", so the order by pid is made here.
    std::sort(list.begin(), list.end(),
              [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
    return list;
}

std::optional<ProcessInfo> ProcProcessTable::process(qint64 pid) const {
    if (pid <= 0) {
        return std::nullopt;
    }
    const QString folder = procRoot_ + "/" + QString::number(pid);
    const QByteArray status = readSmallFile(folder + "/status");
    const QList<QByteArray> state = statusField(status, "State");
    const QList<QByteArray> uids = statusField(status, "Uid");
    // A process that has ended but waits to be reaped runs nothing any more.
    if (state.isEmpty() || state.front() == "Z" || state.front() == "X" || uids.size() < 2) {
        return std::nullopt;
    }
    ProcessInfo info;
    info.pid = pid;
    info.realUid = uid_t(uids[0].toUInt());
    info.effectiveUid = uid_t(uids[1].toUInt());
    info.executable = readLink(folder + "/exe");
    // Without a readable link the name comes from comm and executable stays empty, which makes
    // terminate() refuse the entry.
    if (!info.executable.isEmpty()) {
        info.name = info.executable.mid(info.executable.lastIndexOf('/') + 1);
    } else {
        info.name = readSmallFile(folder + "/comm").trimmed();
    }
    if (info.name.isEmpty()) {
        return std::nullopt;
    }
    return info;
}

bool ProcProcessTable::terminate(const ProcessInfo& process) {
    const uid_t self = getuid();
    // Both uids must be the user's own, so a program running with another effective uid is
    // refused.
    if (process.pid <= 0 || process.realUid != self || process.effectiveUid != self ||
        process.executable.isEmpty()) {
        return false;
    }
    const Fd pidfd(int(syscall(SYS_pidfd_open, pid_t(process.pid), 0)));
    if (pidfd.get() < 0) {
        // Gone already: what was asked for has happened.
        return errno == ESRCH;
    }
    // The pidfd pins the process: what is checked now is what receives the signals.
    const std::optional<ProcessInfo> now = this->process(process.pid);
    if (!now) {
        return true;
    }
    // If the pid passed to another program since the listing, or the process has started a
    // different executable, the path differs and nothing is signalled.
    if (now->executable != process.executable || now->realUid != self || now->effectiveUid != self) {
        return false;
    }
    if (!sendSignal(pidfd.get(), SIGTERM)) {
        return false;
    }
    if (waitForExit(pidfd.get(), graceMs_) > 0) {
        return true;
    }
    // The wait after SIGKILL lasts at least a second even with a short grace period: graceMs_ 200
    // waits 1000 ms, 3000 waits 3000 ms.
    return sendSignal(pidfd.get(), SIGKILL) && waitForExit(pidfd.get(), std::max(graceMs_, 1000)) > 0;
}

}  // namespace pellora::detect
