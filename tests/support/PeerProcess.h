#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace pellora::test {

// A loopback port that nothing listens on right now (the kernel's pick; another process may still
// take it before the caller binds, so servers retry on a failed start).
int pickFreePort(const std::string& ip = "127.0.0.1");
// Whether something accepts connections on ip:port.
bool isListening(const std::string& ip, int port);

// The absolute path of a server program, looked up in PATH and the sbin folders; throws
// std::runtime_error when it is not installed, so a test needing it fails instead of skipping.
std::string findProgram(const std::string& name);

// A server process started by a test in the foreground, its output appended to a log file,
// stopped (SIGTERM, then SIGKILL) when the object goes.
class PeerProcess {
public:
    PeerProcess(const std::vector<std::string>& arguments, const std::string& outputFile);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool isRunning();
    // Waits until ip:port accepts connections; false when the process ended first or the wait
    // ran out.
    bool waitUntilListening(const std::string& ip, int port, int timeoutMs = 10000);
    // Waits until the process ends by itself; its wait status, or -1 when it still ran after
    // timeoutMs.
    int waitForExit(int timeoutMs);
    void stop();

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// Removes the proxy variables from this process's environment. libcurl reads them for every
// exchange without a proxy option, and no_proxy even switches off a proxy the kit sets itself.
void clearProxyEnvironment();

// Waits until done() holds, checking it again whenever something in folder is created, written,
// moved or removed (inotify); false when timeoutMs passed first.
bool waitForFolderChange(const std::string& folder, const std::function<bool()>& done, int timeoutMs);

// The whole text of a file, "" when it cannot be read.
std::string readTextFile(const std::string& path);

}  // namespace pellora::test
