#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace pellora::detect::test {

// A time server on 127.0.0.1 that answers each SNTP request with datagrams of the kinds it is
// told, so that a test can send what a real server would not. Records every request.
class UdpTimeFake {
public:
    enum class Answer {
        Good,            // server mode, stratum 2, our transmit time echoed
        Short,           // 47 bytes
        ClientMode,      // mode 3
        Stratum0,        // a kiss-o'-death
        Stratum16,       // unsynchronised
        LeapAlarm,       // leap indicator 3: the server's clock is not synchronised
        WrongOriginate,  // answers someone else's request
    };

    // The answers go out in this order for every request; none means the server stays silent.
    UdpTimeFake(std::vector<Answer> answers, const QDateTime& serverTimeUtc);
    ~UdpTimeFake();
    UdpTimeFake(const UdpTimeFake&) = delete;
    UdpTimeFake& operator=(const UdpTimeFake&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:port"
    QString server() const { return QString("127.0.0.1:%1").arg(port_); }
    std::vector<QByteArray> requests() const;
    // Returns once count requests have come (false if they have not within a minute): a request
    // sent is not yet read, which may take a while on a busy machine.
    bool waitForRequests(size_t count) const;

    // Answers from now on wait until release(): they arrive late.
    void hold();
    void release();
    // How many datagrams went out.
    int sent() const;

    // An answer of a kind to a request, transmitting the given time.
    static QByteArray answer(Answer kind, const QByteArray& request, const QDateTime& serverTimeUtc);

private:
    void serve();
    void answer(const QByteArray& request, const sockaddr_in& peer);

    std::vector<Answer> answers_;
    QDateTime serverTime_;
    int fd_ = -1;
    int wake_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable requested_;
    std::vector<QByteArray> requests_;
    bool holding_ = false;
    std::vector<std::pair<QByteArray, sockaddr_in>> held_;
    int sent_ = 0;
    std::thread thread_;
};

}  // namespace pellora::detect::test
