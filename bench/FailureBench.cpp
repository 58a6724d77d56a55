// What a store's refusal with a huge error answer costs the kit, next to curl receiving the same
// answer: an S3-style upload refused with an answer of N MiB that echoes the security token. The
// kit's side is what a failed upload goes through: the exchange with its dump into the day's log,
// the answer check and the masking of the text handed to onFailed, the task's failure line and the
// usage event's fields (events switched off). Wall time, CPU seconds of this process (the store
// stand-in serves from it in both runs), peak memory, and the length of the text handed on.
// Usage: failure_bench [answer MiB ...] (default: 32 60)
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "BenchTools.h"
#include "core/config/NimbConfig.h"
#include "core/logging/TaskLog.h"
#include "core/task/NimbTaskEcho.h"
#include "core/transport/CurlHandlePool.h"
#include "core/transport/NetworkSettings.h"
#include "core/transport/NimbException.h"
#include "core/usage/InfoCollectEvents.h"
#include "core/usage/InfoCollectFields.h"
#include "core/util/LocalPath.h"
#include "pellora/S3UploadAuthInfo.h"
#include "support/PeerProcess.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"
#include "transfer/S3Api.h"

using namespace pellora;
using namespace pellora::bench;

namespace {

constexpr char kToken[] = "FQoGZXIvYXdzEJr/bench+token/wEaDGJlbmNo";
constexpr char kBucket[] = "pellora-bench";

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// An error answer of about mebibytes MiB that quotes the token now and then.
std::string echoingAnswer(long long mebibytes) {
    const std::string line =
        std::string("refused: x-amz-security-token ") + kToken + " " + std::string(200, 'e') + "\n";
    std::string answer;
    answer.reserve(static_cast<size_t>(mebibytes) << 20);
    while (answer.size() < (static_cast<size_t>(mebibytes) << 20)) {
        answer += line;
    }
    return answer;
}

void benchRefusal(test::StandInService& store, const std::string& folder, long long mebibytes,
                  std::string& answer, std::mutex& lock) {
    {
        std::lock_guard<std::mutex> guard(lock);
        answer = echoingAnswer(mebibytes);
    }
    const std::string source = folder + "/upload.bin";
    std::ofstream(source, std::ios::binary) << "a small document";

    // The reference: curl sends the same request and receives the same answer.
    const std::string host = std::string(kBucket) + ".s3.pellora.test";
    const std::string port = std::to_string(store.port());
    const std::string url = "https://" + host + ":" + port + "/refused.bin";
    double cpuStart = cpuSeconds();
    auto start = Clock::now();
    run({test::findProgram("curl"), "-sS", "--cacert", test::TestCa::instance().caFile(), "--resolve",
         host + ":" + port + ":127.0.0.1", "-X", "PUT", "--data-binary", "@" + source, "-H",
         std::string("x-amz-security-token: ") + kToken, "-o", folder + "/curl.out", url},
        folder + "/curl");
    const double curlWall = secondsSince(start);
    const double curlCpu = cpuSeconds() - cpuStart;

    resetPeakRss();
    cpuStart = cpuSeconds();
    start = Clock::now();
    size_t handedOn = 0;
    try {
        S3UploadAuthInfo info;
        info.accesskey = "AKPELLORABENCH";
        info.secretkey = "bench-secret";
        info.sessiontoken = kToken;
        info.bucket = kBucket;
        info.key = "refused.bin";
        beginTaskLog(1, "task_upload", false);
        S3Api().upload(info, LocalPath(source), nullptr);
        std::printf("the upload was not refused\n");
    } catch (const NimbException& error) {
        handedOn = error.getMessage().size();
        NimbTaskEcho().onException(error, 0);
        collectUploadFileFail(source, "", clockReadingMs(), "s3", false, error, url);
    }
    endTaskLog();
    flushLogs(std::chrono::minutes(5));
    const double kitWall = secondsSince(start);
    const double kitCpu = cpuSeconds() - cpuStart;

    char what[80];
    std::snprintf(what, sizeof(what), "refusal of %lld MiB (wall)", mebibytes);
    report(what, kitWall, curlWall, "curl");
    std::printf("%-40s process CPU %.2f s (curl's run %.2f s); peak RSS %.1f MiB; %zu bytes handed on\n", "",
                kitCpu, curlCpu, peakRssMiB(), handedOn);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long long> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoll(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {32, 60};
    }
    test::clearProxyEnvironment();
    NetworkSettings::instance().globalInit();
    {
        QTemporaryDir folder;
        const auto [cert, key] =
            test::TestCa::instance().issue({"s3.pellora.test", "*.s3.pellora.test"}, {"127.0.0.1"});
        test::StandInService::Options options;
        options.certFile = cert;
        options.keyFile = key;
        test::StandInService store(options);
        std::mutex lock;
        std::string answer;
        store.route(
            "PUT", "/*",
            [&](const test::RecordedRequest&) {
                std::lock_guard<std::mutex> guard(lock);
                return test::StandInAnswer::text(403, answer);
            },
            test::StandInService::Auth::Unsigned);
        test::TestDeployment deployment(
            {{"tls/ca_bundle", test::TestCa::instance().caFile()},
             {"storage/s3_endpoint", "s3.pellora.test:" + std::to_string(store.port())},
             {"storage/s3_addresses", "127.0.0.1"}});
        NimbConfig::instance().setWorkFolder(folder.path().toStdString());
        NimbConfig::instance().setInfoCollectEnabled(false);
        for (const long long size : sizes) {
            benchRefusal(store, folder.path().toStdString(), size, answer, lock);
        }
        clearCurlHandlePool();
    }
    NetworkSettings::instance().globalCleanup();
    return 0;
}
