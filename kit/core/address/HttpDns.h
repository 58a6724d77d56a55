#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pellora {

// The HTTP-DNS service: a signed POST over plain HTTP that answers a host's addresses as a list
// enciphered with AES-256-CBC under a key that only the answer key (RSA) can decipher. Successful
// answers are kept in a per-host cache file in the work folder.
struct HttpDnsSettings {
    // IPv4 address (optionally with ":port") of the service.
    std::string serviceAddress;
    std::string appId;
    std::string appSecret;
    // PEM file of the RSA private key that deciphers the answers.
    std::string answerKeyFile;

    // The deployment's values.
    static HttpDnsSettings fromDeployment();
    // Every value is set; otherwise the service is not asked at all.
    bool isComplete() const;
};

// Lower-case hex SHA-1 of secret + contentMd5 + contentType + date.
std::string httpDnsSign(const std::string& secret, const std::string& contentMd5,
                        const std::string& contentType, const std::string& date);

// Deciphers an answer: sign (base64) is the AES key enciphered with RSA PKCS#1 v1.5 for the answer
// key (PEM), list (base64, at most 4096 bytes) the AES-256-CBC text whose initial vector is the
// key's first 16 bytes. out := the plain text up to its first zero byte; false when a step fails.
bool rsaAesDecrypt(const std::string& list, const std::string& sign, const std::string& answerKeyPem,
                   std::string& out);

// A host name usable as a cache file name: only letters, digits, '.' and '-', and not "." or "..".
bool isCacheFileName(const std::string& domain);

// The 32-bit expiry written into a cache file: the low 32 bits of now plus ttl.
int32_t httpDnsCacheExpiry(int64_t now, int ttlSeconds);
// The one line of a cache file (no line end).
std::string httpDnsCacheText(const std::string& domain, const std::vector<std::string>& addresses,
                             int32_t expiry);

// Reads folder + domain. True when it holds an entry valid after now: addresses := its addresses,
// ttl := the seconds it stays valid.
bool readHttpDnsCache(const std::string& domain, std::vector<std::string>& addresses, int& ttl,
                      const std::string& folder);
// Replaces folder + domain with the addresses, valid for ttl seconds from now; false when nothing
// was written.
bool writeHttpDnsCache(const std::string& domain, const std::vector<std::string>& addresses, int ttl,
                       const std::string& folder);

// Which answered addresses are taken (an IPv4 address, a proxy's address and port).
using AddressFilter = bool (*)(const std::string&);

// One query, no retry. True when the service answered a list (addresses may then be empty):
// addresses := the answered ones that accept takes, ttl := the answer's ttl, at least 60 seconds.
// Those addresses, when there are any, are written to the cache file in folder.
bool queryHttpDns(const HttpDnsSettings& settings, const std::string& domain, AddressFilter accept,
                  std::vector<std::string>& addresses, int& ttl, const std::string& folder);

// The cache file when it is valid and holds addresses, else a query; false unless addresses were
// found. Nothing is asked while the settings are incomplete.
bool resolveByHttpDns(const HttpDnsSettings& settings, const std::string& domain, AddressFilter accept,
                      std::vector<std::string>& addresses, int& ttl, const std::string& folder);

}  // namespace pellora
