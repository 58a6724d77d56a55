#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/NimbInfoCollectBean.h"

namespace pellora {

// Sends usage events: each event is a name and text fields, packed into one base64 query value
// and sent as an unsigned GET to the usage-event server, as a task on the background pool. An
// event whose request fails is queued; each later delivered event sends the newest queued one
// again. The server is read once, when the object is made; the client identity (device id,
// application platform id and version) at each event, so a context the host sets after switching
// events on is the one they carry.
class PELLORA_EXPORT NimbInfoCollectBase {
public:
    // The process-wide sender, made on first use.
    static NimbInfoCollectBase& instance();

    // Reads the server from the deployment.
    NimbInfoCollectBase();
    // Copies every member; the queue is copied under its lock.
    NimbInfoCollectBase(const NimbInfoCollectBase& other);
    NimbInfoCollectBase& operator=(const NimbInfoCollectBase& other);
    virtual ~NimbInfoCollectBase();

    // The usage-event server URL.
    virtual std::string getServer();

    // Off: events are neither sent nor queued, resends included.
    void setSend(bool send);
    bool isSend() const;

    // Queues the event's request unless sending is off. Never throws: a usage event must not fail
    // what it reports on, so one that cannot be packed (an invalid application platform id) or
    // submitted is logged in one line and dropped.
    void sendInfo(const std::string& event, const std::vector<std::string>& fields);
    // The base64 of "p0=..&p1=..&p2=..&p3=event&p4=field0..&pnum=..&action=..&dm=..", with the
    // identity of the configuration's context now. Throws NimbException, after logging it, when the
    // application platform id is not a valid one.
    std::string packCollectInfoUrl(const std::string& event, const std::vector<std::string>& fields);

    // The resend queue, newest first out; each call holds the queue's lock throughout.
    void pushCollect(NimbInfoCollectBean bean);
    // An empty bean, removing nothing, when the queue is empty.
    NimbInfoCollectBean popCollect();
    // Takes the newest entry into bean when there is one; testing and taking are one step.
    bool takeCollect(NimbInfoCollectBean& bean);
    bool isCollectEmpty() const;
    std::size_t collectCount() const;

private:
    std::string dm_;
    std::string server_;
    std::string v_;
    std::string action_;
    std::vector<NimbInfoCollectBean> collects_;
    // Written by the host's thread, read by pool threads.
    std::atomic<bool> send_;
};

}  // namespace pellora
