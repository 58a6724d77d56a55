#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "support/HttpDnsAnswerKey.h"
#include "support/PlainHttpStandIn.h"

namespace pellora::test {

// The HTTP-DNS service on 127.0.0.1 over plain HTTP: POST /httpdns/v1 with "domain=<host>". It
// checks what the service checks (form content type, Content-MD5 of the body, Date, the
// Authorization "<app id>:<hex SHA-1 of secret + MD5 + content type + date>") and answers
// {"data":{"list":...,"sign":...}} enciphered for its answer key. A failed check answers 401 with
// a "result" naming the check; an unknown domain answers an enciphered empty list.
class HttpDnsStandIn {
public:
    static constexpr const char* kAppId = "xbebj";
    static constexpr const char* kAppSecret = "00112233445566778899aabbccddeeff";

    HttpDnsStandIn();
    ~HttpDnsStandIn();

    // The answer for domain: [{"ip": ips, "domain": domain, "ttl": "<ttl>"}], enciphered.
    void answer(const std::string& domain, const std::string& ips, int ttl);
    // This exact answer for domain instead.
    void answerWith(const std::string& domain, const StandInAnswer& answer);

    // The deployment entries that point the kit at this service.
    std::map<std::string, std::string> deploymentEntries() const;

    const HttpDnsAnswerKey& answerKey() const { return key_; }
    PlainHttpStandIn& server() { return server_; }
    // Requests that reached the service / that passed its checks.
    std::size_t requestCount() const { return server_.requestCount(); }
    std::size_t acceptedCount() const;

private:
    StandInAnswer handle(const RecordedRequest& request);

    HttpDnsAnswerKey key_;
    mutable std::mutex lock_;
    std::map<std::string, StandInAnswer> answers_;
    std::size_t accepted_ = 0;
    // Last, so it stops before the state its requests use goes away.
    PlainHttpStandIn server_;
};

}  // namespace pellora::test
