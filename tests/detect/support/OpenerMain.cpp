// A stand-in of the desktop's opener program (xdg-open) for the tests. It appends the arguments
// it was given to FILE.received beside its own executable FILE (each followed by a NUL byte, the
// call ended by a line feed, in one write), and when a socket FILE.socket lies beside it, hands its
// one argument to whoever listens there (the loopback world's office suite) and exits with 0 only
// when that answered "ok".
//
//   detect-test-opener ADDRESS

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            return false;
        }
        done += size_t(written);
    }
    return true;
}

void record(const std::string& file, int argc, char** argv) {
    std::string call;
    for (int k = 1; k < argc; ++k) {
        call += argv[k];
        call += '\0';
    }
    call += '\n';
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        writeAll(fd, call);
        close(fd);
    }
}

// The listener's answer to the address; false without a listener that says "ok".
bool handOver(const std::string& socketPath, const std::string& address) {
    sockaddr_un peer{};
    peer.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof(peer.sun_path)) {
        return false;
    }
    std::memcpy(peer.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    std::string answer;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof(peer)) == 0 &&
        writeAll(fd, address + "\n")) {
        char buffer[64];
        ssize_t length;
        while (answer.find('\n') == std::string::npos && (length = read(fd, buffer, sizeof(buffer))) > 0) {
            answer.append(buffer, size_t(length));
        }
    }
    close(fd);
    return answer == "ok\n";
}

}  // namespace

int main(int argc, char** argv) {
    char self[PATH_MAX];
    if (realpath("/proc/self/exe", self) == nullptr) {
        return 2;
    }
    const std::string beside = self;
    record(beside + ".received", argc, argv);
    struct stat socketStat {};
    if (stat((beside + ".socket").c_str(), &socketStat) != 0) {
        return 0;
    }
    return argc == 2 && handOver(beside + ".socket", argv[1]) ? 0 : 1;
}
