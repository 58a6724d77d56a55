#pragma once

#include <memory>

#include "core/task/ApiSignRequest.h"

namespace pellora {

class IProcessCallback;
class JsonQtDocument;
class SignReqBuilder;

// What the account, document and notice bases share: the one way out of an API method. A method
// fills a builder (through ApiMethod) and hands it here, to become a task of this client's kind or
// to be sent on the calling thread. Tests override these two to look at the requests.
class ServiceApi : public ApiSignRequest {
public:
    explicit ServiceApi(int serviceKind);
    ~ServiceApi() override;

    // Builds the request and runs it as a task that owns it and the listener: on a pool, or here
    // when the listener is synchronous. collectFlags other than 0 mark the task for usage events.
    virtual void post(SignReqBuilder& builder, bool useIpList, std::unique_ptr<Listener> listener,
                      int collectFlags);
    // Builds the request and sends it on the calling thread; answer holds the checked answer.
    // Throws what the transport and the answer check throw.
    virtual void send(SignReqBuilder& builder, bool useIpList, JsonQtDocument& answer);

    // The transfer whose cancel flag stops this client's synchronous requests (not owned; null for
    // none). Set by a file transfer on the client it made for its own requests.
    void setTransfer(IProcessCallback* transfer) { transfer_ = transfer; }

private:
    IProcessCallback* transfer_ = nullptr;
};

}  // namespace pellora
