#pragma once

#include <ctime>
#include <map>
#include <string>

#include "support/RecordedRequest.h"

namespace pellora::test {

// What a check decided: status 0 when the request passed, else the error answer a service gives
// (status, "result" word and "msg").
struct CheckVerdict {
    int status = 0;
    std::string result;
    std::string message;

    bool passed() const { return status == 0; }
};

// The services' check of a signed request, written independently of the kit's signer: Content-MD5
// over the body (or over path and query when there is none), a Date close to now, and an
// Authorization "JOV-2:<id>:<hex SHA-1 of secret, Content-MD5, Content-Type, Date>" made with a
// known key pair.
class SignatureCheck {
public:
    static constexpr long kMaxClockSkewSeconds = 15 * 60;

    void addKeyPair(const std::string& accessId, const std::string& secretKey);
    bool knowsAccessId(const std::string& accessId) const { return secrets_.count(accessId) != 0; }

    CheckVerdict check(const RecordedRequest& request) const;
    CheckVerdict check(const RecordedRequest& request, std::time_t now) const;

    // Lower-case hex digests over OpenSSL's EVP interface.
    static std::string md5Hex(const std::string& data);
    static std::string sha1Hex(const std::string& data);
    // The Content-MD5 a correct client sends for this request.
    static std::string expectedContentMd5(const RecordedRequest& request);
    static std::string authorization(const std::string& accessId, const std::string& secretKey,
                                     const std::string& contentType, const std::string& contentMd5,
                                     const std::string& date);
    // An RFC 1123 date in GMT; false when it does not parse.
    static bool parseHttpDate(const std::string& text, std::time_t& out);

private:
    std::map<std::string, std::string> secrets_;
};

}  // namespace pellora::test
