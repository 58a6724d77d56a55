// The transfer back-ends next to the command-line tools, in one run:
//  1. a ranged download through the TQ7 back-end, SHA-1 check included, against `curl -o` followed
//     by `sha1sum` (and against curl alone), from a local nginx over HTTPS and HTTP/2;
//  2. the block hashes of an upload file (per-block SHA-1 and MD5, whole-file SHA-1) against
//     `sha1sum` plus `md5sum`;
//  3. the peak resident memory of this process after each step, for a small and a large size.
// Each time is the best of three runs, so a busy machine disturbs the ratios less.
// Usage: transfer_bench [large MiB (1024)] [small MiB (100)]
#include "BenchTools.h"
#include "core/transport/CurlHandlePool.h"
#include "core/transport/NetworkSettings.h"
#include "support/NginxServer.h"
#include "support/PeerProcess.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"
#include "transfer/FileBlockHashes.h"
#include "transfer/Tq7Api.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace pellora;
using namespace pellora::bench;

namespace {

constexpr int kRuns = 3;

void benchDownload(const test::NginxServer& server, const std::string& folder, long long mebibytes) {
    const std::string name = "big" + std::to_string(mebibytes) + ".bin";
    writeRandomFile(server.file(name), mebibytes);
    const std::string url = server.url("/" + name);
    const std::string ca = test::TestCa::instance().caFile();
    const std::string curl = test::findProgram("curl");
    const std::string sha1sum = test::findProgram("sha1sum");
    const std::string curlOut = folder + "/curl.bin";
    const std::string kitOut = folder + "/kit.bin";
    const std::vector<std::string> curlCommand = {curl, "-sS", "--http2", "--cacert", ca, "-o", curlOut, url};

    // Warm-up: the page cache holds the served file for both.
    run(curlCommand, folder + "/warm");
    std::remove(curlOut.c_str());

    double curlAlone = 1e9;
    double pair = 1e9;
    std::string sha1;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        run(curlCommand, folder + "/curl");
        curlAlone = std::min(curlAlone, secondsSince(start));
        const std::string sum = run({sha1sum, curlOut}, folder + "/sum");
        pair = std::min(pair, secondsSince(start));
        sha1 = sum.substr(0, 40);
        std::remove(curlOut.c_str());
    }

    double kit = 1e9;
    bool ok = true;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        try {
            Tq7Api().download(url, kitOut, sha1, nullptr);
        } catch (const std::exception& error) {
            std::printf("kit download failed: %s\n", error.what());
            ok = false;
        }
        kit = std::min(kit, secondsSince(start));
        ok = ok && fileSize(kitOut) == mebibytes * 1024 * 1024;
        std::remove(kitOut.c_str());
    }
    std::remove(server.file(name).c_str());

    char what[80];
    std::snprintf(what, sizeof(what), "TQ7 download %lld MiB + SHA-1 check", mebibytes);
    report(what, kit, pair, "curl -o + sha1sum");
    report("", kit, curlAlone, "curl -o alone");
    std::printf("%-40s kit %.0f MiB/s; peak RSS %.1f MiB%s\n", "", mebibytes / kit, peakRssMiB(),
                ok ? "" : "   (THE DOWNLOAD FAILED)");
}

void benchBlockHashes(const std::string& folder, long long mebibytes) {
    const std::string path = folder + "/upload.bin";
    writeRandomFile(path, mebibytes);
    const std::string sha1sum = test::findProgram("sha1sum");
    const std::string md5sum = test::findProgram("md5sum");
    run({sha1sum, path}, folder + "/warm");

    double pair = 1e9;
    double kit = 1e9;
    size_t blocks = 0;
    for (int i = 0; i < kRuns; ++i) {
        auto start = Clock::now();
        run({sha1sum, path}, folder + "/sha1");
        run({md5sum, path}, folder + "/md5");
        pair = std::min(pair, secondsSince(start));

        start = Clock::now();
        const FileBlockHashes hashes = FileBlockHashes::compute(path);
        kit = std::min(kit, secondsSince(start));
        blocks = static_cast<size_t>(hashes.getBlockInfos().size());
    }
    std::remove(path.c_str());

    char what[80];
    std::snprintf(what, sizeof(what), "block hashes of %lld MiB", mebibytes);
    report(what, kit, pair, "sha1sum + md5sum");
    std::printf("%-40s %zu blocks; peak RSS %.1f MiB\n", "", blocks, peakRssMiB());
}

}  // namespace

int main(int argc, char** argv) {
    const long long large = argc > 1 ? std::atoll(argv[1]) : 1024;
    const long long small = argc > 2 ? std::atoll(argv[2]) : 100;
    test::clearProxyEnvironment();
    NetworkSettings::instance().globalInit();
    {
        test::TestDeployment deployment(
            test::TestDeployment::Entries{{"tls/ca_bundle", test::TestCa::instance().caFile()}});
        test::NginxServer::Options options;
        options.serverDirectives = "access_log off;";
        test::NginxServer server(options);
        QTemporaryDir folder;
        std::printf("peak RSS at start %.1f MiB\n", peakRssMiB());
        for (const long long size : {small, large}) {
            benchDownload(server, folder.path().toStdString(), size);
            benchBlockHashes(folder.path().toStdString(), size);
        }
        clearCurlHandlePool();
    }
    NetworkSettings::instance().globalCleanup();
    return 0;
}
