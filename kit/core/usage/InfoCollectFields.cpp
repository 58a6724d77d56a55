#include "core/usage/InfoCollectFields.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "core/crypto/Md5Hash.h"
#include "core/logging/DumpMasking.h"
#include "core/platform/NetworkAlive.h"
#include "core/transport/NimbException.h"
#include "core/util/FileUtil.h"
#include "core/util/UrlUtil.h"

namespace pellora {

namespace {

constexpr std::size_t kMaxDetailLength = 100;

// The readable name of the exception's dynamic class ("pellora::NimbHttpException").
std::string dynamicClassName(const std::exception& exception) {
    const char* mangled = typeid(exception).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

// The first count UTF-8 characters of text, so a cut never splits one.
std::string firstCharacters(const char* text, std::size_t count) {
    std::size_t characters = 0;
    std::size_t i = 0;
    for (; text[i] != '\0'; ++i) {
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        if (!continuation && characters++ == count) {
            break;
        }
    }
    return std::string(text, i);
}

std::string classOrOffline(const std::exception& exception) {
    return isNetworkAlive() ? dynamicClassName(exception) : std::string("offline");
}

}  // namespace

int64_t clockReadingMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t elapsedMs(int64_t startMs) {
    return clockReadingMs() - startMs;
}

std::string errorClass(const NimbException& exception) {
    if (typeid(exception) == typeid(NimbResultException)) {
        const char* result = exception.getResult();
        if (result && *result) {
            return result;
        }
    }
    if (exception.isConnectException()) {
        return "connect_exception";
    }
    if (exception.isConnectTimeout()) {
        return "connect_timeout";
    }
    if (exception.isSocketException()) {
        return "socket_exception";
    }
    if (exception.isSocketTimeout()) {
        return "socket_timeout";
    }
    return classOrOffline(exception);
}

std::string errorClass(const std::exception& exception) {
    if (const auto* kitException = dynamic_cast<const NimbException*>(&exception)) {
        return errorClass(*kitException);
    }
    return classOrOffline(exception);
}

std::string errorDetail(const std::exception& exception) {
    const char* message = exception.what();
    if (!message || !*message) {
        return "fail detail is null !";
    }
    // The message may hold an answer's text: its credentials never leave the machine. Cut before
    // it is masked, so a long answer costs no more than its head; a secret whose value the cut ends
    // is masked to the end of the head.
    return maskSecrets(firstCharacters(message, kMaxDetailLength));
}

std::string urlSchemeHost(const std::string& url) {
    UrlOrigin origin;
    origin.parse(url);
    return origin.scheme + "://" + origin.host;
}

std::string pathField(const std::string& path) {
    return md5HexOfCString(path);
}

std::string fileSizeField(const std::string& path) {
    return std::to_string(getFileSize(path));
}

std::string flagField(bool flag) {
    return flag ? "true" : "false";
}

std::string proxyField(const std::string& proxyAddress) {
    return flagField(!proxyAddress.empty());
}

}  // namespace pellora
