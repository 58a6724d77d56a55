/*
 * Starts helper servers as child processes and gives tests the waiting tools around them: free
 * ports, connection probes, folder watches and file reads. A PeerProcess leads its own process
 * group, and stop() signals that group. Once the child has been reaped, by whichever method
 * noticed its exit, reaped_ bars further signals and waits, because the system may give the id to
 * another process.
 */
#include "support/PeerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace pellora::test {

namespace {

// Returns false for text that is not a dotted IPv4 address, host names and IPv6 included.
bool fillAddress(const std::string& ip, int port, sockaddr_in& address) {
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    return inet_pton(AF_INET, ip.c_str(), &address.sin_addr) == 1;
}

}  // namespace

int pickFreePort(const std::string& ip) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket failed");
    }
    sockaddr_in address{};
    // Port 0 lets the kernel choose; getsockname then reads the choice back. The port is free
    // again after close, so the caller must be ready for someone else to take it.
    fillAddress(ip, 0, address);
    socklen_t length = sizeof(address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("cannot pick a free port on " + ip);
    }
    close(fd);
    return ntohs(address.sin_port);
}

// A completed connect is the proof, so the server sees each successful probe as a connection that
// closes without sending anything.
bool isListening(const std::string& ip, int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    const bool ok = fillAddress(ip, port, address) &&
                    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return ok;
}

std::string findProgram(const std::string& name) {
    std::vector<std::string> folders;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream stream(path);
        std::string folder;
        while (std::getline(stream, folder, ':')) {
            if (!folder.empty()) {
                folders.push_back(folder);
            }
        }
    }
    // Searched after PATH, since an ordinary user's PATH often lacks the sbin folders where
    // servers are installed.
    for (const char* folder : {"/usr/local/sbin", "/usr/sbin", "/sbin", "/usr/bin", "/bin"}) {
        folders.emplace_back(folder);
    }
    for (const auto& folder : folders) {
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    throw std::runtime_error(name + " is not installed (scripts/install-deps.sh installs it)");
}

// The first argument must be a path, as findProgram returns, because posix_spawn does not search
// PATH.
PeerProcess::PeerProcess(const std::vector<std::string>& arguments, const std::string& outputFile) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Appends, so the output of repeated starts with the same file stays together. The actions run
    // in order, which is why stderr is duplicated only after stdout has been opened.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // A group of its own: a server that runs its work in child processes (node under a launcher)
    // is stopped whole, not only the process the test started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own pid; the negative pid in stop() relies
    // on it.
    posix_spawnattr_setpgroup(&attributes, 0);
    const int result = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + arguments.front());
    }
}

PeerProcess::~PeerProcess() {
    stop();
}

bool PeerProcess::isRunning() {
    if (pid_ <= 0 || reaped_) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return false;
    }
    return true;
}

bool PeerProcess::waitUntilListening(const std::string& ip, int port, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Checked before the port: if the child died because another process holds the port, a
        // probe alone would take that process for the child.
        if (!isRunning()) {
            return false;
        }
        if (isListening(ip, port)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Returns the raw wait status, not the exit code: exit(3) gives 768, to be read with WEXITSTATUS.
// The result is -1 on time-out, and also when the child was reaped earlier.
int PeerProcess::waitForExit(int timeoutMs) {
    if (pid_ <= 0 || reaped_) {
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reaped_ = true;
    return status;
}

void PeerProcess::stop() {
    if (pid_ <= 0 || reaped_) {
        return;
    }
    kill(-pid_, SIGTERM);
    // The leader is waited for without reaping it, so its id (the group's) stays taken until the
    // rest of the group has been killed too.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    siginfo_t info{};
    while (std::chrono::steady_clock::now() < deadline) {
        // With WNOHANG, waitid also returns 0 when nothing has exited; only si_pid tells the cases
        // apart, so it is reset before each call.
        info.si_pid = 0;
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid_) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Sent even if the leader ended in time, since its children may have ignored SIGTERM. It also
    // ensures that the blocking waitpid below returns.
    kill(-pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
}

// Changes the whole process, and children started later inherit the result through environ. Call
// it while no other thread is using the environment.
void clearProxyEnvironment() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        unsetenv(name);
    }
}

bool waitForFolderChange(const std::string& folder, const std::function<bool()>& done, int timeoutMs) {
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0) {
        // Without inotify the condition is checked once and not waited for.
        return done();
    }
    ::inotify_add_watch(watch, folder.c_str(),
                        IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_ATTRIB);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Checked only after the watch exists: a change made between this check and the poll is then
    // queued and wakes it.
    bool reached = done();
    while (!reached) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) {
            break;
        }
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left)) > 0) {
            char events[4096];
            // Empties the queue until the non-blocking read finds nothing, so old events do not
            // wake the next poll. Their content is ignored; done() alone decides, and it is asked
            // once more after a time-out.
            while (::read(watch, events, sizeof(events)) > 0) {
            }
        }
        reached = done();
    }
    ::close(watch);
    return reached;
}

// A file that is missing or cannot be opened reads as empty text, so logs can be polled before
// their server has created them.
std::string readTextFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace pellora::test
