#pragma once

#include <string>

namespace pellora {

class IProcessCallback;
class Request;

// Sets what every request to an object store carries: the URL, the back-end's own proxy (null for
// none), and a dump that shows only the names of the URL's query (a store's URL is often signed).
void prepareStoreRequest(Request& request, const std::string& url, const std::string* proxy);

// The transfer's cancel flag (false without a progress object).
bool isTransferCanceled(IProcessCallback* progress);
// Between blocks and parts: throws NimbException "cancel" once the flag is set.
void throwIfTransferCanceled(IProcessCallback* progress);

}  // namespace pellora
