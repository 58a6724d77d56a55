#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class Request;
class RequestBody;

// An access-id/secret-key pair that signs service requests. A pair with an empty id or secret
// signs nothing: its requests go out without an Authorization header.
class PELLORA_EXPORT SignKeyPair {
public:
    SignKeyPair();
    SignKeyPair(const std::string& accessId, const std::string& secretKey);
    SignKeyPair(const SignKeyPair& other);
    SignKeyPair& operator=(const SignKeyPair& other);
    virtual ~SignKeyPair();

    // Adds the content, date, signature and client headers to the request. The body's bytes
    // are digested when it has any, else the path with its query.
    virtual void sign(Request& request, const RequestBody& body, const std::string& pathAndQuery) const;

    const std::string& getAccessId() const { return accessId_; }
    const std::string& getSecretKey() const { return secretKey_; }

    // An Authorization value made fit for a log: only the last ten characters of a long access
    // id (or the whole id when keepWholeId) stay readable; everything else becomes mask.
    static std::string getConfuseSignature(const std::string& value, char mask, bool keepWholeId);

    // True when the value starts with the signature prefix, whatever its letter case.
    static bool maybeJovSigned(const std::string& value);

private:
    std::string getContentMd5(const RequestBody& body, const std::string& pathAndQuery) const;
    std::string getSignatureHash(const std::string& contentType, const std::string& contentMd5,
                                 const std::string& date) const;
    std::string getSignature(const std::string& contentType, const std::string& contentMd5,
                             const std::string& date) const;

    std::string accessId_;
    std::string secretKey_;
};

}  // namespace pellora
