/*
 * Computes a request's signature from a key pair and writes it to the request together with the
 * headers that describe the client. The signing step digests the content, takes the date, hashes
 * both with the secret and the content type, and then adds the same digest, type and date as
 * headers, so what is hashed and what is sent must stay equal. Client details come from the
 * configured context, which may be absent. A separate pair of static helpers recognizes such
 * signatures and masks them for display.
 */
#include "pellora/SignKeyPair.h"

#include <memory>

#include "core/config/NimbConfig.h"
#include "core/crypto/Hex.h"
#include "core/crypto/Md5Hash.h"
#include "core/crypto/Sha1Hash.h"
#include "core/sign/SignCommon.h"
#include "core/transport/Request.h"
#include "core/transport/RequestBody.h"
#include "core/util/TextUtil.h"
#include "core/util/TimeUtil.h"

namespace pellora {

namespace {

// How many trailing characters of the id a masked signature shows. An id of this length or shorter
// is masked completely.
constexpr size_t kVisibleIdLength = 10;

// Finds needle in text ignoring ASCII case; npos when absent.
size_t findNoCase(const std::string& text, const std::string& needle) {
    if (needle.size() > text.size()) {
        return std::string::npos;
    }
    for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
        if (equalsNoCaseAt(text, static_cast<unsigned>(i), needle)) {
            return i;
        }
    }
    return std::string::npos;
}

}  // namespace

SignKeyPair::SignKeyPair() = default;

SignKeyPair::SignKeyPair(const std::string& accessId, const std::string& secretKey)
    : accessId_(accessId), secretKey_(secretKey) {}

SignKeyPair::SignKeyPair(const SignKeyPair& other) = default;

SignKeyPair& SignKeyPair::operator=(const SignKeyPair& other) = default;

SignKeyPair::~SignKeyPair() = default;

// A request with data is represented by the digest of that data, and one without by the digest of
// its path and query, so the parameters of a bodiless request also influence the signature.
std::string SignKeyPair::getContentMd5(const RequestBody& body, const std::string& pathAndQuery) const {
    if (body.getData() != nullptr && body.getSize() > 0) {
        return md5Hex(body.getData(), static_cast<size_t>(body.getSize()));
    }
    return md5Hex(pathAndQuery);
}

std::string SignKeyPair::getSignatureHash(const std::string& contentType, const std::string& contentMd5,
                                          const std::string& date) const {
    Sha1Hash hash;
    // The parts are hashed back to back without separators, and their order is part of the result:
    // secret, digest, content type, date. An empty content type adds nothing.
    for (const std::string* part : {&secretKey_, &contentMd5, &contentType, &date}) {
        hash.update(part->data(), static_cast<unsigned>(part->size()));
    }
    return toHex(hash.final());
}

std::string SignKeyPair::getSignature(const std::string& contentType, const std::string& contentMd5,
                                      const std::string& date) const {
    // With either half missing the result is empty, which makes sign leave out the Authorization
    // header.
    if (accessId_.empty() || secretKey_.empty()) {
        return std::string();
    }
    const std::string hash = getSignatureHash(contentType, contentMd5, date);
    std::string signature;
    // Each sizeof also counts the literal's terminating null, and these two extra bytes make room
    // for the two colons: 5 + 2 equals 4 + 1 characters plus 2 colons.
    signature.reserve(sizeof kSignaturePrefix + sizeof kSignatureVersion + accessId_.size() + hash.size());
    signature += kSignaturePrefix;
    signature += kSignatureVersion;
    signature += ':';
    signature += accessId_;
    signature += ':';
    signature += hash;
    return signature;
}

void SignKeyPair::sign(Request& request, const RequestBody& body, const std::string& pathAndQuery) const {
    // Holding the shared pointer keeps the context alive while the raw texts from its getters are
    // in use below.
    std::shared_ptr<INimbContext> context = NimbConfig::instance().getContext();
    // Gives null when there is no context, so the header code below treats a missing context like
    // a missing value.
    auto value = [&context](const char* (INimbContext::*getter)()) -> const char* {
        return context ? ((*context).*getter)() : nullptr;
    };

    const std::string& contentType = body.getContentType();
    const std::string contentMd5 = getContentMd5(body, pathAndQuery);
    // Read once, because the hash and the Date header must carry the same text; a second reading
    // could fall into the next second.
    const std::string date = httpDateNow();
    const std::string signature = getSignature(contentType, contentMd5, date);

    if (!contentType.empty()) {
        request.addHeader("Content-Type", contentType);
    }
    request.addHeader("Content-MD5", contentMd5);
    request.addHeader("Date", date);
    if (!signature.empty()) {
        request.addHeader("Authorization", signature);
    }

    // What the host's context holds goes into header lines: a line break in it is dropped.
    auto text = [&value](const char* (INimbContext::*getter)()) { return headerSafeText(value(getter)); };
    const char* appVersion = value(&INimbContext::getAppVersion);
    // Tested before the prefix is added, since "PC-" alone would be a non-empty value and would be
    // sent. Version "3.1" gives "PC-3.1".
    if (appVersion != nullptr) {
        request.addHeader("X-Sdk-Ver", "PC-" + headerSafeText(appVersion));
    }
    // Identity headers go out only when the host supplies them.
    const struct {
        const char* name;
        const char* (INimbContext::*getter)();
    } optionalHeaders[] = {
        {"X-App-Name", &INimbContext::getAppName},
        {"X-App-Version", &INimbContext::getAppVersion},
        {"X-App-Channel", &INimbContext::getAppChannel},
        {"X-Client-Ver", &INimbContext::getClientVersion},
    };
    for (const auto& header : optionalHeaders) {
        const char* supplied = value(header.getter);
        if (supplied != nullptr) {
            request.addHeader(header.name, headerSafeText(supplied));
        }
    }
    // Always listed; an empty value makes libcurl leave the header out.
    const struct {
        const char* name;
        const char* (INimbContext::*getter)();
    } deviceHeaders[] = {
        {"Device-Id", &INimbContext::getDeviceId},     {"Device-Name", &INimbContext::getDeviceName},
        {"Device-Type", &INimbContext::getDeviceType}, {"Accept-Language", &INimbContext::getLanguage},
        {"X-Platform", &INimbContext::getPlatform},    {"X-Platform-Language", &INimbContext::getLanguage},
    };
    for (const auto& header : deviceHeaders) {
        request.addHeader(header.name, text(header.getter));
    }

    const std::string version = text(&INimbContext::getAppVersion);
    // Version "3.1", platform "win", language "en" and platform id "7" give "dovi/3.1 (win;U;en)
    // Version/3.1 App/7".
    request.addHeader("User-Agent", "dovi/" + version + " (" + text(&INimbContext::getPlatform) + ";" + "U;" +
                                        text(&INimbContext::getLanguage) + ") " + "Version/" + version + " " +
                                        "App/" + text(&INimbContext::getAppPlatformUId));

    const char* userAgentCookie = value(&INimbContext::getUserAgentCookie);
    if (userAgentCookie != nullptr) {
        request.addHeader("Cookie", "jovua=" + headerSafeText(userAgentCookie));
    }
}

// Masks a signature but leaves the id, or its last 10 characters, readable. With mask '*' and
// keepWholeId false, "JOV-2:ABCDEFGHIJKL:hash" has its colons at 5 and 18, so the 12-character id
// shows from index 8: "********CDEFGHIJKL*****". With keepWholeId true it shows from index 6.
std::string SignKeyPair::getConfuseSignature(const std::string& value, char mask, bool keepWholeId) {
    if (value.empty()) {
        return value;
    }
    // Starts fully masked at the same length, so the early returns below reveal nothing but the
    // length when the value does not have the expected form.
    std::string result(value.size(), mask);
    const size_t prefix = findNoCase(value, kSignaturePrefix);
    if (prefix == std::string::npos) {
        return result;
    }
    const size_t firstColon = value.find(':', prefix + sizeof(kSignaturePrefix) - 1);
    if (firstColon == std::string::npos) {
        return result;
    }
    const size_t secondColon = value.find(':', firstColon + 1);
    if (secondColon == std::string::npos || secondColon - firstColon - 1 <= kVisibleIdLength) {
        return result;
    }
    const size_t visibleStart = keepWholeId ? firstColon + 1 : secondColon - kVisibleIdLength;
    result.replace(visibleStart, secondColon - visibleStart, value, visibleStart, secondColon - visibleStart);
    // A value that ends at its second colon has no hash to mask, and the visible colon shows that.
    if (secondColon + 1 == value.size()) {
        result[secondColon] = ':';
    }
    return result;
}

// Looks only at the start of the value and only for the prefix; version, id and hash are not
// examined. The masking above, by contrast, finds the prefix anywhere in the text.
bool SignKeyPair::maybeJovSigned(const std::string& value) {
    return equalsNoCaseAt(value, 0, kSignaturePrefix);
}

}  // namespace pellora
