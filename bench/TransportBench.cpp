// Transport speed next to libcurl's own tools, in one run:
//  1. a 1 GiB download over HTTPS from a local nginx: Request::performToFile against the curl
//     command line;
//  2. many small GETs over one kept-alive connection: Request::perform against a plain loop on
//     one libcurl easy handle, in alternating rounds so that a change of the machine's load falls
//     on both; wall time and this process's CPU time per GET.
// Usage: transport_bench [download MiB (1024)] [small GETs (5000)]
#include "core/transport/CurlHandlePool.h"
#include "core/transport/NetworkSettings.h"
#include "core/transport/Request.h"
#include "support/NginxServer.h"
#include "support/PeerProcess.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

#include <QTemporaryDir>

#include <curl/curl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace pellora;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sums user and system time over all threads of this process. RUSAGE_SELF leaves child processes
// out, so a curl command started here would add nothing. For example, 1 s 200000 us of user time
// and 0 s 300000 us of system time give 1 + 500000 / 1e6 = 1.5.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall and CPU seconds of a run of GETs, summed over rounds.
struct Spent {
    double wall = 0;
    double cpu = 0;

    // Runs the callable to its end and adds its cost to the totals, so one object can gather
    // several rounds. The wall clock starts after the first CPU reading and is read before the
    // second, which keeps both getrusage calls out of the wall time.
    template <typename Run>
    void add(Run run) {
        const double cpuStart = cpuSeconds();
        const auto start = Clock::now();
        run();
        wall += secondsSince(start);
        cpu += cpuSeconds() - cpuStart;
    }
};

// A file that cannot be examined gives -1, which equals no expected size, so a missing output
// counts as a failed transfer.
long long fileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// The curl command line, run to its end.
void runCurl(const std::string& url, const std::string& caFile, const std::string& output) {
    const std::string curl = test::findProgram("curl");
    test::PeerProcess process({curl, "-sS", "--http2", "--cacert", caFile, "-o", output, url},
                              output + ".log");
    // Looks about once per millisecond, so the measured time can run over by roughly that much.
    // The exit status is not looked at: the caller judges the run by the size of the output file.
    while (process.isRunning()) {
        usleep(1000);
    }
}

// A write callback for libcurl; the body pointer must be a std::string. Returning anything but
// size * count would make libcurl abort the transfer with a write error.
size_t collect(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// A ratio below 1 means that the kit was faster: 2.0 s against 2.5 s prints 0.80.
void report(const char* what, double kit, double reference, const char* referenceName) {
    std::printf("%-34s kit %8.3f s   %-12s %8.3f s   kit/reference %.2f\n", what, kit, referenceName,
                reference, kit / reference);
}

void benchDownload(const test::NginxServer& server, const std::string& folder, long long mebibytes) {
    const std::string source = server.file("big.bin");
    {
        // Sparse: made in no time, read back as zeros.
        std::ofstream(source, std::ios::binary | std::ios::trunc);
        // The stream above is a temporary, closed at the end of its statement, so the file is
        // there and empty when it is stretched: 1024 MiB become 1073741824 bytes. A failure leaves
        // this benchmark without a report, and main goes on with the small GETs.
        if (truncate(source.c_str(), mebibytes * 1024 * 1024) != 0) {
            std::perror("truncate");
            return;
        }
    }
    const std::string url = server.url("/big.bin");
    const std::string kitOut = folder + "/kit.bin";
    const std::string curlOut = folder + "/curl.bin";

    // One warm-up run of each, so neither pays for a cold page cache alone.
    Request warm("bench");
    warm.setUrl(url);
    warm.setGet();
    warm.performToFile(kitOut);
    std::remove(kitOut.c_str());

    // The time covers building the request as well as the transfer.
    auto start = Clock::now();
    Request request("bench");
    request.setUrl(url);
    request.setGet();
    const HttpResponse response = request.performToFile(kitOut);
    const double kit = secondsSince(start);
    // The size test also catches an answer that reports success but is short or long. It has to
    // come before the file is removed.
    const bool kitOk = response.isSuccess() && fileSize(kitOut) == mebibytes * 1024 * 1024;
    std::remove(kitOut.c_str());

    // This time includes finding and starting the curl program and the last wait of the polling
    // loop, which weigh more the smaller the download is.
    start = Clock::now();
    runCurl(url, test::TestCa::instance().caFile(), curlOut);
    const double curl = secondsSince(start);
    const bool curlOk = fileSize(curlOut) == mebibytes * 1024 * 1024;
    std::remove(curlOut.c_str());
    std::remove(source.c_str());

    char what[64];
    std::snprintf(what, sizeof(what), "download %lld MiB to a file", mebibytes);
    report(what, kit, curl, "curl(1)");
    std::printf("%-34s kit %.0f MiB/s, curl %.0f MiB/s%s\n", "", mebibytes / kit, mebibytes / curl,
                kitOk && curlOk ? "" : "   (A TRANSFER FAILED)");
}

void benchSmallGets(const test::NginxServer& server, int count) {
    const std::string url = server.url("/small.txt");
    // The temporary stream flushes and closes at the end of the statement, so the text is on disk
    // before the first GET.
    std::ofstream(server.file("small.txt")) << "a small answer\n";

    clearCurlHandlePool();
    CURL* handle = curl_easy_init();
    std::string body;
    int failures = 0;
    // Each GET builds a Request of its own, so that cost is part of the kit's time. Both lambdas
    // count into the same failures variable.
    auto kitGets = [&](int gets) {
        for (int i = 0; i < gets; ++i) {
            Request request("bench");
            request.setUrl(url);
            request.setGet();
            failures += request.perform().isSuccess() ? 0 : 1;
        }
    };
    auto curlGets = [&](int gets) {
        for (int i = 0; i < gets; ++i) {
            curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
            // curl_easy_setopt is variadic and reads a long for this option, hence the cast of the
            // enum value.
            curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2_0));
            curl_easy_setopt(handle, CURLOPT_CAINFO, test::TestCa::instance().caFile().c_str());
            // collect appends, so without this the body would grow with every GET.
            body.clear();
            curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
            curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
            long status = 0;
            // The status is read only after a transfer that worked, and it must be 200: libcurl
            // also returns CURLE_OK for an error page such as a 404.
            failures += curl_easy_perform(handle) == CURLE_OK &&
                                curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                                status == 200
                            ? 0
                            : 1;
        }
    };
    // Both connections are open before the clock runs.
    kitGets(1);
    // These two first GETs count in failures but not in the times.
    curlGets(1);
    constexpr int kRounds = 5;
    Spent kit;
    Spent plain;
    for (int round = 0; round < kRounds; ++round) {
        // The first rounds take the remainder, so that the rounds add up to count: 5003 GETs make
        // three rounds of 1001 and two of 1000.
        const int gets = count / kRounds + (round < count % kRounds ? 1 : 0);
        kit.add([&] { kitGets(gets); });
        plain.add([&] { curlGets(gets); });
    }
    curl_easy_cleanup(handle);

    char what[64];
    std::snprintf(what, sizeof(what), "%d small GETs, one connection", count);
    report(what, kit.wall, plain.wall, "libcurl loop");
    std::printf("%-34s kit %.0f us/GET (CPU %.0f us), libcurl %.0f us/GET (CPU %.0f us)%s\n", "",
                kit.wall * 1e6 / count, kit.cpu * 1e6 / count, plain.wall * 1e6 / count,
                plain.cpu * 1e6 / count, failures == 0 ? "" : "   (SOME GETS FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
    const long long mebibytes = argc > 1 ? std::atoll(argv[1]) : 1024;
    const int gets = argc > 2 ? std::atoi(argv[2]) : 5000;
    // libcurl takes proxies from these variables, and a proxy would come between the client and
    // the local nginx.
    unsetenv("http_proxy");
    unsetenv("https_proxy");
    unsetenv("HTTPS_PROXY");
    unsetenv("ALL_PROXY");
    unsetenv("all_proxy");
    NetworkSettings::instance().globalInit();
    {
        // The block ends the server, the temporary folder and the deployment before globalCleanup
        // runs.
        test::TestDeployment deployment(
            test::TestDeployment::Entries{{"tls/ca_bundle", test::TestCa::instance().caFile()}});
        test::NginxServer::Options options;
        options.serverDirectives = "access_log off;";
        test::NginxServer server(options);
        QTemporaryDir folder;
        benchDownload(server, folder.path().toStdString(), mebibytes);
        benchSmallGets(server, gets);
    }
    NetworkSettings::instance().globalCleanup();
    return 0;
}
