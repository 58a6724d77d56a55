/*
 * Gives the store transfers one way to set up a request and to ask for a cancel. A null proxy
 * leaves the request's proxy untouched, and without a progress object nothing is ever cancelled.
 */
#include "transfer/StoreRequest.h"

#include "core/task/IProcessCallback.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"

namespace pellora {

void prepareStoreRequest(Request& request, const std::string& url, const std::string* proxy) {
    request.setUrl(url);
    request.setSecretQuery(true);
    if (proxy != nullptr) {
        request.setProxy(*proxy);
    }
}

bool isTransferCanceled(IProcessCallback* progress) {
    return progress != nullptr && progress->isCanceled();
}

void throwIfTransferCanceled(IProcessCallback* progress) {
    if (isTransferCanceled(progress)) {
        throw NimbException("cancel");
    }
}

}  // namespace pellora
