#pragma once

// The back-ends whose downloads resume with ranges, as the peer tests call them, each with the
// failure it reports.
#include <functional>
#include <ostream>
#include <string>

#include "transfer/QiNiuApi.h"
#include "transfer/Tq7Api.h"

namespace pellora::test {

struct DownloadBackend {
    const char* name;
    const char* failure;
    std::function<void(const std::string& url, const std::string& target, const std::string& sha1,
                       IProcessCallback* progress)>
        download;
};

inline void PrintTo(const DownloadBackend& backend, std::ostream* out) {
    *out << backend.name;
}

inline const DownloadBackend kRangedBackends[] = {
    {"tq7", "TQ7 DownLoad Fail.",
     [](const std::string& url, const std::string& target, const std::string& sha1,
        IProcessCallback* progress) { Tq7Api().download(url, target, sha1, progress); }},
    {"qn", "QN DownLoad Fail.",
     [](const std::string& url, const std::string& target, const std::string& sha1,
        IProcessCallback* progress) { QiNiuApi().download(url, target, sha1, progress); }},
};

}  // namespace pellora::test
