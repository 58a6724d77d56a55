#pragma once

#include "core/logging/SentCredentials.h"
#include "core/transport/CurlTransfer.h"
#include "core/transport/Request.h"

#include <memory>
#include <string>
#include <vector>

namespace pellora {

class HttpResponse;

// Hands every finished HTTP exchange to the one installed dump handler.
class ReqResDumper {
public:
    // One finished exchange, copied out of the request, its response and its transfer.
    struct Exchange {
        std::string url;  // as performed, after any host replacement
        std::string methodName;
        std::vector<std::string> sentHeaders;
        std::string requestBody;  // for a PUT of a local file: its path
        RequestInfo info;
        CurlAddressInfo address;
        int curlCode = -1;
        int status = 0;
        std::vector<std::string> responseHeaders;
        std::string responseBody;  // what the response holds in memory
        bool success = false;
        std::string curlReport;  // libcurl's informational text, only when the curl code is not 0
        // What an object store's exchange sent that its dump never shows (RequestInfo::secretQuery),
        // with the details.
        SentCredentials credentials;
    };

    class IDumpHandler {
    public:
        virtual ~IDumpHandler() = default;
        virtual void dump(const Exchange& exchange) = 0;
        // Whether dump needs the sent headers, the bodies, the answer's headers and libcurl's report
        // of an exchange that succeeded (or failed); without them those members stay empty.
        virtual bool wantsDetails(bool success) const {
            (void)success;
            return true;
        }
        // The record is the handler's to keep: one that holds on to it takes it instead of copying.
        virtual void dumpOwned(Exchange&& exchange) { dump(exchange); }
    };

    // Nothing without a handler; else builds the record and calls the handler on this thread.
    static void dump(Request& request, HttpResponse& response, CurlTransfer& transfer);
    static Exchange makeExchange(const Request& request, const HttpResponse& response,
                                 const CurlTransfer& transfer, bool details = true);
};

// Installs the handler, replacing any earlier one; an empty pointer removes it.
void setDumpHandler(std::shared_ptr<ReqResDumper::IDumpHandler> handler);
// The installed handler or null.
ReqResDumper::IDumpHandler* getDumpHandler();

}  // namespace pellora
