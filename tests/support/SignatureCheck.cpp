/*
 * Decides whether a recorded request carries a valid signature, stopping at the first check that
 * fails. The order is Content-MD5, date, then Authorization, so a request with several faults
 * reports the earliest one. The signature is recomputed with the key stored for the access id,
 * through the same static functions that can also produce the expected header values. Key pairs
 * must be added before a request that uses them is checked.
 */
#include "support/SignatureCheck.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace pellora::test {

namespace {

constexpr char kAuthorizationPrefix[] = "JOV-2:";

std::string digestHex(const EVP_MD* type, const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest gives an empty string. Otherwise each byte becomes two lower-case digits,
    // high half first: 0x5A reads "5a".
    if (EVP_Digest(data.data(), data.size(), digest, &length, type, nullptr) != 1) {
        return std::string();
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0x0F];
    }
    return hex;
}

CheckVerdict fail(int status, const char* result, const std::string& message) {
    return CheckVerdict{status, result, message};
}

}  // namespace

void SignatureCheck::addKeyPair(const std::string& accessId, const std::string& secretKey) {
    secrets_[accessId] = secretKey;
}

std::string SignatureCheck::md5Hex(const std::string& data) {
    return digestHex(EVP_md5(), data);
}

std::string SignatureCheck::sha1Hex(const std::string& data) {
    return digestHex(EVP_sha1(), data);
}

// Without a body the digest covers the target, query included, so a changed query also changes the
// expected Content-MD5.
std::string SignatureCheck::expectedContentMd5(const RecordedRequest& request) {
    return md5Hex(request.body.empty() ? request.target : request.body);
}

// The parts are joined without separators, in this order: key, Content-MD5, Content-Type, date. An
// absent Content-Type adds nothing.
std::string SignatureCheck::authorization(const std::string& accessId, const std::string& secretKey,
                                          const std::string& contentType, const std::string& contentMd5,
                                          const std::string& date) {
    return kAuthorizationPrefix + accessId + ":" + sha1Hex(secretKey + contentMd5 + contentType + date);
}

bool SignatureCheck::parseHttpDate(const std::string& text, std::time_t& out) {
    struct tm fields;
    // strptime sets only the fields it parses, so the rest must start at zero.
    std::memset(&fields, 0, sizeof fields);
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &fields);
    // Text left over after "GMT" is refused as well as a mismatch.
    if (end == nullptr || *end != '\0') {
        return false;
    }
    // timegm reads the fields as UTC whatever the local zone: "Thu, 01 Jan 1970 00:00:10 GMT"
    // gives 10.
    out = timegm(&fields);
    return out != static_cast<std::time_t>(-1);
}

CheckVerdict SignatureCheck::check(const RecordedRequest& request) const {
    return check(request, std::time(nullptr));
}

CheckVerdict SignatureCheck::check(const RecordedRequest& request, std::time_t now) const {
    const std::string contentMd5 = request.header("Content-MD5");
    if (contentMd5 != expectedContentMd5(request)) {
        return fail(400, "ContentMd5Mismatch", "Content-MD5 '" + contentMd5 + "' does not match the request");
    }
    const std::string date = request.header("Date");
    std::time_t sent = 0;
    if (!parseHttpDate(date, sent)) {
        return fail(403, "InvalidDate", "Date '" + date + "' is not an HTTP date");
    }
    // Early and late clocks are treated alike, and a difference of exactly the limit still passes.
    if (std::labs(static_cast<long>(now - sent)) > kMaxClockSkewSeconds) {
        return fail(403, "RequestTimeTooSkewed", "Date '" + date + "' is too far from now");
    }
    const std::vector<std::string> authorizations = request.headerValues("Authorization");
    // Duplicates are counted here because header() would return just the first one.
    if (authorizations.size() != 1) {
        return fail(401, "SignatureMismatch", "expected one Authorization header");
    }
    const std::string& value = authorizations.front();
    if (value.compare(0, std::strlen(kAuthorizationPrefix), kAuthorizationPrefix) != 0) {
        return fail(401, "SignatureMismatch", "Authorization has an unknown scheme");
    }
    const size_t idStart = std::strlen(kAuthorizationPrefix);
    // The id runs to the next colon: in "JOV-2:ab:12" it starts at 6 and ends at 8, giving "ab".
    const size_t idEnd = value.find(':', idStart);
    if (idEnd == std::string::npos) {
        return fail(401, "SignatureMismatch", "Authorization has no signature");
    }
    const std::string accessId = value.substr(idStart, idEnd - idStart);
    const auto secret = secrets_.find(accessId);
    if (secret == secrets_.end()) {
        return fail(401, "SignatureMismatch", "unknown access id");
    }
    // The date goes in as the text received, not as the parsed time, so the sender must sign the
    // same characters it sends.
    const std::string expected =
        authorization(accessId, secret->second, request.header("Content-Type"), contentMd5, date);
    if (value != expected) {
        return fail(401, "SignatureMismatch", "signature does not match");
    }
    return CheckVerdict();
}

}  // namespace pellora::test
