#pragma once

#include <memory>
#include <string>

#include "core/task/ApiRequest.h"
#include "pellora/ApiTaskCallback.h"

namespace pellora {

class ICancelRooter;
class JsonQtDocument;
class JsonQtValue;
class NimbTask;
class Request;
class Session;
class SignReqBuilder;

// Base of every service client: builds signed requests for its server and runs them as tasks of
// its service kind, asynchronously on a pool or, for a listener that asks for it, on the calling
// thread.
class ApiSignRequest : public ApiRequest {
public:
    using Listener = ApiTaskCallback<JsonQtValue>;

    explicit ApiSignRequest(int serviceKind);
    ~ApiSignRequest() override;

    virtual std::string getServer() = 0;
    int getServiceKind() const { return serviceKind_; }

    // Signed with the session's key pair, or not at all without a session. Method codes: 0 GET,
    // 1 PUT, 2 POST, 3 DELETE.
    std::unique_ptr<SignReqBuilder> createBuilderForServer(const std::string& server, int methodCode,
                                                           const Session* session);
    std::unique_ptr<SignReqBuilder> createBuilder(int methodCode, const Session* session);

    // A task of this client's kind that owns the request and the listener; the listener is its
    // cancel source.
    std::unique_ptr<NimbTask> createTask(std::unique_ptr<Request> request, bool useIpList,
                                         std::unique_ptr<Listener> listener);
    // Queues the task, or runs it here when listener is not asynchronous: then the callback has
    // been called when this returns. listener is the task's own (or null).
    int dispatchTask(std::unique_ptr<NimbTask> task, const Listener* listener);
    int postRequest(std::unique_ptr<Request> request, bool useIpList, std::unique_ptr<Listener> listener);
    // Builds the request; the caller keeps the builder.
    int submitRequest(SignReqBuilder& builder, bool useIpList, std::unique_ptr<Listener> listener);
    int submit(SignReqBuilder& builder, std::unique_ptr<Listener> listener);

    // Builds and sends the request on the calling thread; on return json holds the checked answer.
    // Throws what the transport and the answer check throw.
    void sendSync(SignReqBuilder& builder, bool useIpList, ICancelRooter* cancelSource, JsonQtDocument& json);
    void sendSyncDefault(SignReqBuilder& builder, JsonQtDocument& json);

private:
    int serviceKind_;
};

}  // namespace pellora
