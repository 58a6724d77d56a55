#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pellora::test {

// Loopback peers for what a hostile service or store hands the kit, where no real server behaves
// that way.

// A port on 127.0.0.1 that answers nothing: a TCP listener and a UDP socket on the same port
// number, which only tell whether anything reached them. A client's connect completes in the
// kernel before its call returns, and a datagram is queued before sendto returns, so once the
// client is done, contacted() is final.
class ContactWitness {
public:
    ContactWitness();
    ~ContactWitness();
    ContactWitness(const ContactWitness&) = delete;
    ContactWitness& operator=(const ContactWitness&) = delete;

    int port() const { return port_; }
    // A connection waits to be accepted, or a datagram to be read.
    bool contacted() const;

private:
    int tcp_ = -1;
    int udp_ = -1;
    int port_ = 0;
};

// An HTTP/1.1 server on 127.0.0.1 whose every answer is 200 with a chunked body of 'z' bytes:
// chunks go out until the client goes or the limit is reached (then the body ends properly). A
// limit far beyond what a download takes makes a body without an end. The answer may announce a
// Content-Length beside its chunks, as a hostile store does although HTTP forbids it.
class ChunkedBodyServer {
public:
    struct Options {
        long long limit = 256LL * 1024 * 1024;
        // The Content-Length header's value; none when negative.
        long long announcedLength = -1;
    };

    ChunkedBodyServer();
    explicit ChunkedBodyServer(const Options& options);
    ~ChunkedBodyServer();
    ChunkedBodyServer(const ChunkedBodyServer&) = delete;
    ChunkedBodyServer& operator=(const ChunkedBodyServer&) = delete;

    // "http://127.0.0.1:port" + path.
    std::string url(const std::string& path) const;
    // Waits until an answer ended; false when none did within the wait. Its body bytes, and whether
    // the client left before the limit.
    bool waitForAnswer(std::chrono::milliseconds timeout, long long& bodyBytes, bool& clientLeft);

private:
    void serve();
    void answer(int client);

    Options options_;
    int listen_ = -1;
    int port_ = 0;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::mutex lock_;
    std::condition_variable ended_;
    std::vector<std::pair<long long, bool>> answers_;
    size_t taken_ = 0;
    std::thread thread_;
};

// A file of a terabyte that takes no room on disk: reading all of it would take hours. It is
// emptied when the object goes, so that a loop still reading it (a cancel that failed to stop it)
// ends, and the test's process with it.
class HugeFile {
public:
    explicit HugeFile(std::string path);
    ~HugeFile();
    HugeFile(const HugeFile&) = delete;
    HugeFile& operator=(const HugeFile&) = delete;

    const std::string& path() const { return path_; }
    // False where the file system keeps no such file.
    bool made() const { return made_; }
    // Cuts it to no bytes now.
    void empty();

private:
    std::string path_;
    bool made_ = false;
};

// Runs work on a thread of its own and waits up to limit for it to end; true when it did. Past
// the limit the file is emptied, so that work, still reading it, ends; false then, once it has.
bool endsWithin(std::chrono::seconds limit, HugeFile& file, const std::function<void()>& work);

}  // namespace pellora::test
