/*
 * Resolves a domain to addresses through an HTTP service and keeps each usable answer in a JSON
 * file named after the domain. resolveByHttpDns tries that file first and asks the service only
 * when the file gives no unexpired, non-empty list. queryHttpDns signs a form POST, has
 * rsaAesDecrypt unlock the answer, filters the addresses and writes the file for later calls.
 * Failures come back as false, and resolveByHttpDns changes its caller's outputs only on success.
 */
#include "core/address/HttpDns.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <memory>

#include "core/address/RsaAnswerKey.h"
#include "core/config/DeploymentSettings.h"
#include "core/crypto/Base64.h"
#include "core/crypto/FetchedAlgorithms.h"
#include "core/crypto/Hex.h"
#include "core/crypto/Md5Hash.h"
#include "core/crypto/Sha1Hash.h"
#include "core/json/JsonGetters.h"
#include "core/json/JsonQtDocument.h"
#include "core/transport/Request.h"
#include "core/util/FileUtil.h"
#include "core/util/TextUtil.h"
#include "core/util/TimeUtil.h"

namespace pellora {

namespace {

constexpr const char* kContentType = "application/x-www-form-urlencoded";
constexpr const char* kServicePath = "/httpdns/v1";
// The service answers at once or not at all; a slow answer must not hold up the list's lock.
constexpr int kTotalTimeout = 5;
constexpr int kConnectTimeout = 3;
constexpr size_t kMaxCipherBytes = 4096;
constexpr size_t kAesKeyBytes = 32;
constexpr size_t kAesBlockBytes = 16;
constexpr int kCacheReadBlock = 4096;
// An answer's ttl of 0 or below would make every request ask the service again.
constexpr int kShortestTtl = 60;

// Lets unique_ptr free the context on each early return of the decryption.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// Decrypts the whole blocks of cipher as one CBC chain, without padding removal.
bool aes256CbcDecryptBlocks(const std::string& key, const std::string& cipher, std::string& out) {
    // A trailing partial block is dropped: 50 bytes of cipher give 48 bytes of output.
    const size_t length = cipher.size() - cipher.size() % kAesBlockBytes;
    out.assign(length, '\0');
    if (length == 0) {
        return true;
    }
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    // The same buffer serves as key and IV: AES-256 reads 32 bytes of it as the key, CBC the first
    // 16 as the IV. The caller must therefore pass at least 32 bytes. Padding is turned off so
    // that the final call does not reject a text by its last block; rsaAesDecrypt strips the
    // padding itself.
    if (!context || EVP_DecryptInit_ex(context.get(), fetchedAes256Cbc(), nullptr, keyBytes, keyBytes) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        return false;
    }
    int written = 0;
    if (EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(&out[0]), &written,
                          reinterpret_cast<const unsigned char*>(cipher.data()),
                          static_cast<int>(length)) != 1) {
        return false;
    }
    // With padding off and only whole blocks fed in, the final call has nothing left to write, so
    // pointing it at the end of out is enough.
    int last = 0;
    return EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(&out[0]) + written, &last) ==
           1;
}

bool readWholeFile(const std::string& path, std::string& out) {
    // Chunks are appended, so old content has to go first.
    out.clear();
    return readFileInChunks(
        path, kCacheReadBlock,
        [&out](void*, const char* data, int length) { out.append(data, static_cast<size_t>(length)); },
        nullptr);
}

// The first element of a JSON array that is an object; a null value when there is none.
JsonQtValue firstObject(const JsonQtValue& array) {
    for (JsonQtArrayIterator it = array.begin(); it != array.end(); ++it) {
        if ((*it).isObject()) {
            return *it;
        }
    }
    return JsonQtValue();
}

std::vector<std::string> splitAddresses(const std::string& joined) {
    std::vector<std::string> addresses;
    splitString(joined, ';', addresses);
    return addresses;
}

}  // namespace

HttpDnsSettings HttpDnsSettings::fromDeployment() {
    auto deployment = DeploymentSettings::current();
    HttpDnsSettings settings;
    settings.serviceAddress = deployment->value("httpdns/service_address");
    settings.appId = deployment->value("httpdns/app_id");
    settings.appSecret = deployment->value("httpdns/app_secret");
    settings.answerKeyFile = deployment->value("httpdns/answer_key_file");
    return settings;
}

// All four are needed for a query: the address for the URL, the id and secret for the
// Authorization header, the key file for deciphering the answer.
bool HttpDnsSettings::isComplete() const {
    return !serviceAddress.empty() && !appId.empty() && !appSecret.empty() && !answerKeyFile.empty();
}

// The hash covers the four texts joined in this order without separators. The MD5, content type
// and date must be the very values sent as headers, or the signature does not match the request.
std::string httpDnsSign(const std::string& secret, const std::string& contentMd5,
                        const std::string& contentType, const std::string& date) {
    const std::string text = secret + contentMd5 + contentType + date;
    Sha1Hash hash;
    hash.update(text.data(), static_cast<unsigned>(text.size()));
    return toHex(hash.final());
}

// Both inputs are Base64: list holds the AES-encrypted text, and sign holds the RSA-encrypted AES
// key rather than a signature over the list. out is assigned only on success.
bool rsaAesDecrypt(const std::string& list, const std::string& sign, const std::string& answerKeyPem,
                   std::string& out) {
    const std::string cipher = base64Decode(list);
    const std::string keyBlob = base64Decode(sign);
    const std::shared_ptr<const RsaAnswerKey> answerKey = RsaAnswerKey::fromPem(answerKeyPem);
    std::string key;
    // A deciphered key shorter than an AES-256 key cannot be used (it would be read past its end).
    if (!answerKey || !answerKey->decrypt(keyBlob, key) || key.size() < kAesKeyBytes) {
        return false;
    }
    // A longer deciphered key is cut to its first 32 bytes.
    key.resize(kAesKeyBytes);
    if (cipher.size() > kMaxCipherBytes) {
        return false;
    }
    std::string plain;
    if (!aes256CbcDecryptBlocks(key, cipher, plain)) {
        return false;
    }
    if (!plain.empty()) {
        // The last byte tells how many bytes are padding. A 16-byte text ending in the value 5 has
        // its last five bytes zeroed, which leaves 11 characters; a value outside 1 to 16 is taken
        // as text.
        const auto pad = static_cast<unsigned char>(plain.back());
        if (pad >= 1 && pad <= kAesBlockBytes) {
            const size_t cleared = std::min<size_t>(pad, plain.size());
            std::fill(plain.end() - static_cast<std::ptrdiff_t>(cleared), plain.end(), '\0');
        }
    }
    // The text ends at the first zero byte, wherever it stands. Without one, find returns npos and
    // substr keeps everything.
    out = plain.substr(0, plain.find('\0'));
    return true;
}

// The domain is appended to the cache folder as a file name, so path separators and the two
// directory names must not pass. The characters are read as unsigned because isalnum is undefined
// for negative values.
bool isCacheFileName(const std::string& domain) {
    if (domain.empty() || domain == "." || domain == "..") {
        return false;
    }
    for (unsigned char c : domain) {
        if (!std::isalnum(c) && c != '.' && c != '-') {
            return false;
        }
    }
    return true;
}

int32_t httpDnsCacheExpiry(int64_t now, int ttlSeconds) {
    // Wraps like the 32-bit sum the cache format has always held.
    const uint32_t sum = static_cast<uint32_t>(now) + static_cast<uint32_t>(ttlSeconds);
    // Adding as unsigned avoids signed overflow: now 2147483600 plus ttl 100 becomes -2147483596.
    return static_cast<int32_t>(sum);
}

std::string httpDnsCacheText(const std::string& domain, const std::vector<std::string>& addresses,
                             int32_t expiry) {
    std::string joined;
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (i > 0) {
            joined += ';';
        }
        joined += addresses[i];
    }
    // Written by the JSON writer, so no text of an answer can add or replace members.
    JsonQtDocument document;
    document.setArray();
    JsonQtValue entry(JsonQtValue::Object);
    entry.addMember("ip", joined, document);
    entry.addMember("domain", domain, document);
    // Here ttl is the absolute expiry time in seconds, stored as text, whereas the service's own
    // ttl is a duration. readHttpDnsCache turns it back into a duration.
    entry.addMember("ttl", std::to_string(expiry), document);
    document.root().pushBack(entry, document);
    return jsonToString(document.root());
}

bool readHttpDnsCache(const std::string& domain, std::vector<std::string>& addresses, int& ttl,
                      const std::string& folder) {
    if (folder.empty() || !isCacheFileName(domain)) {
        return false;
    }
    std::string text;
    // The two parts are joined as they are, so folder must end with its separator.
    if (!readWholeFile(folder + domain, text)) {
        return false;
    }
    JsonQtDocument document;
    if (!document.parse(text) || !document.root().isArray()) {
        return false;
    }
    const JsonQtValue entry = firstObject(document.root());
    if (!entry.isObject()) {
        return false;
    }
    const int64_t expiry = stringToInt(getJsonAsString(entry, "ttl"));
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // The expiry second itself already counts as expired, so a ttl handed out is at least 1.
    if (now >= expiry) {
        return false;
    }
    // What is left of the lifetime: expiry 1060 read at 1020 gives 40, so rereading the file does
    // not prolong an answer.
    ttl = static_cast<int>(expiry - now);
    addresses = splitAddresses(getJsonAsString(entry, "ip"));
    return true;
}

bool writeHttpDnsCache(const std::string& domain, const std::vector<std::string>& addresses, int ttl,
                       const std::string& folder) {
    if (folder.empty() || !isCacheFileName(domain)) {
        return false;
    }
    const std::string text = httpDnsCacheText(
        domain, addresses, httpDnsCacheExpiry(static_cast<int64_t>(std::time(nullptr)), ttl));
    // A write of fewer bytes than the text counts as failure.
    return writeFileWithRetry(folder + domain, text, kFileModeWrite) == static_cast<int>(text.size());
}

// True means the service gave a readable answer, not that an address was accepted: addresses may
// be empty, and callers must check.
bool queryHttpDns(const HttpDnsSettings& settings, const std::string& domain, AddressFilter accept,
                  std::vector<std::string>& addresses, int& ttl, const std::string& folder) {
    std::string answerKey;
    // The key file is read before anything is sent, as an answer could not be deciphered without
    // it.
    if (!settings.isComplete() || !readWholeFile(settings.answerKeyFile, answerKey)) {
        return false;
    }
    const std::string body = "domain=" + domain;
    const std::string contentMd5 = md5Hex(body);
    // Taken once and used for both the signature and the Date header; a second reading of the
    // clock could differ.
    const std::string date = httpDateNow();
    const std::string signature = httpDnsSign(settings.appSecret, contentMd5, kContentType, date);

    std::string answer;
    try {
        Request request("");
        request.setUrl("http://" + settings.serviceAddress + kServicePath);
        request.addHeader("Content-Type", kContentType);
        request.addHeader("Date", date);
        request.addHeader("Authorization", settings.appId + ":" + signature);
        request.addHeader("Content-MD5", contentMd5);
        request.setPost(RequestBody(kContentType, body, RequestBody::kText));
        request.setTimeouts(kTotalTimeout, kConnectTimeout);
        HttpResponse response = request.perform();
        if (!response.isSuccess()) {
            return false;
        }
        answer = response.getBody();
    } catch (const std::exception&) {
        return false;
    }

    JsonQtDocument document;
    if (!document.parse(answer) || !document.root().isObject()) {
        return false;
    }
    const JsonQtValue data = getJsonMemberOrNull(document.root(), "data");
    std::string plain;
    if (!rsaAesDecrypt(getJsonAsString(data, "list"), getJsonAsString(data, "sign"), answerKey, plain)) {
        return false;
    }
    // The deciphered text is JSON again, an array whose first object carries the addresses and the
    // ttl.
    JsonQtDocument list;
    if (!list.parse(plain) || !list.root().isArray()) {
        return false;
    }
    const JsonQtValue entry = firstObject(list.root());
    if (!entry.isObject()) {
        return false;
    }
    // The outputs are touched only from here on, so the failures above leave them as they were.
    addresses.clear();
    for (const std::string& address : splitAddresses(getJsonAsString(entry, "ip"))) {
        if (accept(address)) {
            addresses.push_back(address);
        }
    }
    // An answer of 0 gives 60, one of 300 stays 300.
    ttl = std::max(stringToInt(getJsonAsString(entry, "ttl")), kShortestTtl);
    if (!addresses.empty()) {
        // The result is ignored, since the addresses are usable even when they could not be
        // stored.
        writeHttpDnsCache(domain, addresses, ttl, folder);
    }
    return true;
}

bool resolveByHttpDns(const HttpDnsSettings& settings, const std::string& domain, AddressFilter accept,
                      std::vector<std::string>& addresses, int& ttl, const std::string& folder) {
    if (!settings.isComplete()) {
        return false;
    }
    std::vector<std::string> found;
    int foundTtl = 0;
    // The order matters: a cached list spares the request. An empty list from either source counts
    // as no result, and the query clears whatever the cache read left in found.
    if ((readHttpDnsCache(domain, found, foundTtl, folder) && !found.empty()) ||
        (queryHttpDns(settings, domain, accept, found, foundTtl, folder) && !found.empty())) {
        addresses = std::move(found);
        ttl = foundTtl;
        return true;
    }
    return false;
}

}  // namespace pellora
