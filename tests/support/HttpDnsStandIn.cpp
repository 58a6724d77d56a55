/*
 * Serves one POST route whose handler checks a request's headers and signature, then looks its
 * domain up in a map of prepared answers. answer() enciphers a one-entry list and stores it
 * through answerWith(), which replaces an earlier answer for the same domain. Tests fill the map
 * while the server's requests read it, so lock_ guards both the map and the count of accepted
 * requests.
 */
#include "support/HttpDnsStandIn.h"

#include <openssl/evp.h>

namespace pellora::test {

namespace {

constexpr const char* kFormType = "application/x-www-form-urlencoded";

// Lower-case hex, high half of each byte first: 0x3f becomes "3f". The checks compare text
// exactly, so upper-case digits from a client would be refused.
std::string hexDigest(const EVP_MD* type, const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, type, nullptr);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0xF];
    }
    return hex;
}

StandInAnswer refused(const std::string& check) {
    return StandInAnswer::json("{\"result\":\"" + check + "\"}", 401);
}

}  // namespace

HttpDnsStandIn::HttpDnsStandIn() {
    server_.route("POST", "/httpdns/v1", [this](const RecordedRequest& request) { return handle(request); });
}

HttpDnsStandIn::~HttpDnsStandIn() = default;

void HttpDnsStandIn::answer(const std::string& domain, const std::string& ips, int ttl) {
    const std::string plain =
        "[{\"ip\":\"" + ips + "\",\"domain\":\"" + domain + "\",\"ttl\":\"" + std::to_string(ttl) + "\"}]";
    // Enciphered once, when the answer is set, so repeated requests for this domain get the same
    // list and sign.
    const HttpDnsAnswerKey::Enciphered enciphered = key_.encipher(plain);
    answerWith(domain, StandInAnswer::json("{\"code\":0,\"data\":{\"list\":\"" + enciphered.list +
                                           "\",\"sign\":\"" + enciphered.sign + "\"}}"));
}

void HttpDnsStandIn::answerWith(const std::string& domain, const StandInAnswer& answer) {
    std::lock_guard<std::mutex> guard(lock_);
    answers_[domain] = answer;
}

std::map<std::string, std::string> HttpDnsStandIn::deploymentEntries() const {
    return {
        {"httpdns/service_address", server_.address()},
        {"httpdns/app_id", kAppId},
        {"httpdns/app_secret", kAppSecret},
        {"httpdns/answer_key_file", key_.privateKeyFile()},
    };
}

std::size_t HttpDnsStandIn::acceptedCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return accepted_;
}

// The checks run in a fixed order and the first that fails names the result, so a request wrong in
// two ways reports just the earlier one.
StandInAnswer HttpDnsStandIn::handle(const RecordedRequest& request) {
    const std::string contentType = request.header("Content-Type");
    const std::string contentMd5 = request.header("Content-MD5");
    const std::string date = request.header("Date");
    if (contentType != kFormType) {
        return refused("ContentTypeMismatch");
    }
    if (contentMd5 != hexDigest(EVP_md5(), request.body)) {
        return refused("ContentMd5Mismatch");
    }
    if (date.empty()) {
        return refused("DateMissing");
    }
    // Built from the header values as received. The MD5 was matched to the body above, so the
    // signature covers the body too.
    const std::string expected =
        std::string(kAppId) + ":" + hexDigest(EVP_sha1(), kAppSecret + contentMd5 + contentType + date);
    if (request.header("Authorization") != expected) {
        return refused("SignatureMismatch");
    }
    const std::string prefix = "domain=";
    if (request.body.compare(0, prefix.size(), prefix) != 0) {
        return refused("DomainMissing");
    }
    // The rest of the body is taken as it stands, without URL decoding: "domain=a.example" looks
    // up "a.example", the same text answer() must have been given.
    const std::string domain = request.body.substr(prefix.size());
    std::lock_guard<std::mutex> guard(lock_);
    // Counted before the lookup, so a well-signed request for an unknown domain is accepted too,
    // while a refused one is not.
    ++accepted_;
    auto found = answers_.find(domain);
    if (found != answers_.end()) {
        return found->second;
    }
    const HttpDnsAnswerKey::Enciphered empty = key_.encipher("[]");
    return StandInAnswer::json("{\"code\":0,\"data\":{\"list\":\"" + empty.list + "\",\"sign\":\"" +
                               empty.sign + "\"}}");
}

}  // namespace pellora::test
