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
// again. The client identity (device id, application platform id and version) and the server are
// read once, when the object is made.
class PELLORA_EXPORT NimbInfoCollectBase {
public:
    // The process-wide sender, made on first use.
    static NimbInfoCollectBase& instance();

    // Reads the identity from the configuration's context and the server from the deployment.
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

    // Queues the event's request unless sending is off. Throws when the application platform id is
    // not a valid one (see packCollectInfoUrl).
    void sendInfo(const std::string& event, const std::vector<std::string>& fields);
    // The base64 of "p0=..&p1=..&p2=..&p3=event&p4=field0..&pnum=..&action=..&dm=..". Throws
    // NimbException, after logging it, when the application platform id is not a valid one.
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
    std::string p0_;
    std::string p1_;
    std::string p2_;
    std::string action_;
    std::vector<NimbInfoCollectBean> collects_;
    // Written by the host's thread, read by pool threads.
    std::atomic<bool> send_;
};

}  // namespace pellora
