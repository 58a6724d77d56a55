/*
 * Declares a client whose two public listings share one signature and one private request builder.
 * Results arrive through a weakly held callback, so the caller must keep the callback object alive
 * until it has been notified.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/DoviBaseApi.h"
#include "pellora/IDoviMessageApi.h"

namespace pellora {

// The message client. It keeps no state between calls; any thread may call it.
class DoviMessageApi : public DoviBaseApi, public IDoviMessageApi {
public:
    DoviMessageApi();
    ~DoviMessageApi() override;

    void getReceivedMessages(const Session& session, const std::string& filter, std::string id,
                             const long long* count,
                             std::weak_ptr<INimbCallback<std::vector<MessageInfo>>> callback) override;
    void getSentMessages(const Session& session, const std::string& filter, std::string id,
                         const long long* count,
                         std::weak_ptr<INimbCallback<std::vector<MessageInfo>>> callback) override;

private:
    // Takes the endpoint as a path starting with '/', the one thing that tells the two listings
    // apart; the other arguments pass through unchanged.
    void getMessages(const Session& session, const char* path, const std::string& filter,
                     const std::string& id, const long long* count,
                     std::weak_ptr<INimbCallback<std::vector<MessageInfo>>> callback);
};

}  // namespace pellora
