/*
 * Isolates tests from the machine through Linux namespaces and runs programs without privileges.
 * PrivateNetwork swaps the calling thread's network and swaps it back on destruction, whereas
 * usePrivateHostsFile() changes the mount view with no way back. runUnprivileged() builds its
 * command with unprivilegedCommand(), which places a readable copy of the program in a folder, and
 * then waits for the result.
 */
#include "Namespaces.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace pellora::detect::test {

namespace {

bool loopbackUp() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    close(fd);
    return up;
}

QString systemError(const char* what) {
    return QString("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

PrivateNetwork::PrivateNetwork() {
    // Opened before unshare(), because this descriptor is the way back to the old namespace.
    original_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    if (original_ < 0) {
        error_ = systemError("open /proc/self/ns/net");
        return;
    }
    if (unshare(CLONE_NEWNET) != 0) {
        error_ = systemError("unshare(CLONE_NEWNET)");
        return;
    }
    // Set before the loopback is tried, so the destructor returns the thread even if that fails.
    // In that case isActive() is true and error() is not empty.
    active_ = true;
    if (!loopbackUp()) {
        error_ = systemError("bring up lo");
    }
}

PrivateNetwork::~PrivateNetwork() {
    if (active_) {
        // setns() moves only the calling thread, so the object must be destroyed on the thread
        // that made it.
        setns(original_, CLONE_NEWNET);
    }
    if (original_ >= 0) {
        close(original_);
    }
}

bool usePrivateHostsFile(const QString& hostsFile, QString* error) {
    const auto fail = [error](const char* what) {
        if (error) {
            *error = systemError(what);
        }
        return false;
    };
    if (geteuid() != 0) {
        return fail("root is needed for a mount namespace");
    }
    if (unshare(CLONE_NEWNS) != 0) {
        return fail("unshare(CLONE_NEWNS)");
    }
    // Without this step the bind mount below could propagate to the machine's own mount namespace
    // where / is shared.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return fail("make / private");
    }
    if (mount(QFile::encodeName(hostsFile).constData(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) {
        return fail("bind /etc/hosts");
    }
    return true;
}

bool canRunUnprivileged() {
    return geteuid() == 0 && QFile::exists("/usr/bin/setpriv");
}

QStringList unprivilegedCommand(const QString& program, const QString& folder) {
    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    const QString copy = folder + "/" + QFileInfo(program).fileName();
    // A temporary folder is open to its owner only, so the other user could not reach the copy
    // without this.
    QFile::setPermissions(folder, everyone);
    QFile::copy(program, copy);
    QFile::setPermissions(copy, everyone);
    // The double dash ends setpriv's own options. The copy stands last, so callers can append the
    // program's arguments.
    return {"/usr/bin/setpriv",
            "--reuid=65534",
            "--regid=65534",
            "--clear-groups",
            "--inh-caps=-all",
            "--bounding-set=-all",
            "--",
            copy};
}

UnprivilegedRun runUnprivileged(const QString& program, const QStringList& arguments) {
    // Declared before the process, so it is removed after it: the copy stays in place while the
    // program may still run.
    QTemporaryDir folder;
    const QStringList command = unprivilegedCommand(program, folder.path()) + arguments;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The other user may not read the leak checker's suppressions; its leaks are not looked at.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("LSAN_OPTIONS");
    environment.insert("ASAN_OPTIONS", "halt_on_error=1:detect_leaks=0");
    process.setProcessEnvironment(environment);
    process.start(command.front(), command.mid(1));
    UnprivilegedRun run;
    // A program that fails to start, crashes or takes longer than 60 seconds keeps the exit code
    // -1; its output so far is still returned.
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

}  // namespace pellora::detect::test
