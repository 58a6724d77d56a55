#pragma once

#include <QString>

namespace pellora::detect::test {

// A network namespace of the calling thread's own, with its loopback up: the programs it starts
// (nft among them) see its empty firewall rule set. The thread goes back to its own namespace
// with the object.
class PrivateNetwork {
public:
    PrivateNetwork();
    ~PrivateNetwork();
    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;

    // False when this machine does not let the test make one (why: error()).
    bool isActive() const { return active_; }
    const QString& error() const { return error_; }

private:
    int original_ = -1;
    bool active_ = false;
    QString error_;
};

// Gives this process (its calling thread and the threads it starts later) a mount namespace in
// which /etc/hosts is the given file. False when the machine does not allow it.
bool usePrivateHostsFile(const QString& hostsFile, QString* error = nullptr);

// Runs a program as the unprivileged user "nobody" (setpriv, without capabilities); its exit code
// and output. Only root can do this: check canRunUnprivileged() first. The program runs from a
// copy that every user may read and run, wherever the build tree lies.
struct UnprivilegedRun {
    int exitCode = -1;
    QString output;
};
bool canRunUnprivileged();
UnprivilegedRun runUnprivileged(const QString& program, const QStringList& arguments);
// The command line that starts a copy of the program as "nobody"; the copy lies in the folder.
QStringList unprivilegedCommand(const QString& program, const QString& folder);

}  // namespace pellora::detect::test
