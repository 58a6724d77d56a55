// Sign-ins per second through the kit next to a plain libcurl program, in one run, against the
// account service's stand-in running as a process of its own (so this process's CPU time is the
// client's alone):
//  1. the kit: AccountLoginApi::signin on the general pool (8 threads), connections kept alive by
//     the kit's handle pool, all sign-ins submitted at once; then again with at most 64 waiting for
//     their answers (kit/64), which shows what the queue of all of them adds;
//  2. libcurl: 8 threads, one kept-alive easy handle each, POSTing the same signed body;
//  3. the kit again, 1,000 sign-ins with the log level that writes every dump (0), to show what
//     dumping costs when it is asked for.
// Usage: signin_bench [sign-ins per side (10000)] [all|kit|libcurl|dump (all)]
// One row alone is for a profiler: its samples are then that row's only.
#include <curl/curl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchTools.h"
#include "api/AccountLoginApi.h"
#include "core/config/NimbConfig.h"
#include "core/logging/TaskLog.h"
#include "core/task/TaskPoolRegistry.h"
#include "core/transport/NetworkSettings.h"
#include "support/FixedServers.h"
#include "support/PeerProcess.h"
#include "support/SignatureCheck.h"
#include "support/StandInCipher.h"
#include "support/TestDeployment.h"

using namespace pellora;

namespace {

using bench::Clock;
using bench::secondsSince;

constexpr int kThreads = 8;
constexpr char kAccessId[] = "YmVuY2gtYWNjZXNzLWlkLTE=";
constexpr char kSecretKey[] = "5d41402abc4b2a76b9719d911017c592a1b2c3d4";
constexpr char kAccount[] = "bench@pellora.test";
constexpr char kPassword[] = "bench password";

// This process's CPU time (of which in the kernel) and page faults so far.
struct Usage {
    double cpu = 0;
    double system = 0;
    long faults = 0;

    static Usage now() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double system = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
        return {usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + system, system,
                usage.ru_minflt + usage.ru_majflt};
    }
    Usage operator-(const Usage& start) const {
        return {cpu - start.cpu, system - start.system, faults - start.faults};
    }
};

// Counts answers; the last one wakes the waiting thread.
class Counter : public INimbCallback<Session> {
public:
    explicit Counter(int expected) : expected_(expected) {}
    bool isCanceled() override { return false; }
    void onSuccessed(const Session& session) override { count(!session.getJovSid().empty()); }
    void onFailed(int, const std::string&, const std::string&) override { count(false); }
    bool wait() { return waitFor(expected_); }
    // Until done answers arrived; false after five minutes.
    bool waitFor(int done) {
        std::unique_lock<std::mutex> guard(lock_);
        awaited_ = done;
        return changed_.wait_for(guard, std::chrono::minutes(5), [this, done] { return done_ >= done; });
    }
    int failures() const { return failures_; }

private:
    void count(bool ok) {
        std::lock_guard<std::mutex> guard(lock_);
        failures_ += ok ? 0 : 1;
        if (++done_ == awaited_) {
            changed_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    int expected_;
    int awaited_ = 0;
    int done_ = 0;
    int failures_ = 0;
};

size_t collect(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// One thread of the reference program: its own handle, kept alive across its posts.
int postSignins(const std::string& url, const std::string& caFile, const std::string& body,
                const std::vector<std::string>& headerLines, std::atomic<int>& remaining) {
    CURL* handle = curl_easy_init();
    curl_slist* headers = nullptr;
    for (const std::string& line : headerLines) {
        headers = curl_slist_append(headers, line.c_str());
    }
    std::string answer;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
    int failures = 0;
    while (remaining.fetch_sub(1) > 0) {
        answer.clear();
        long status = 0;
        if (curl_easy_perform(handle) != CURLE_OK ||
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200 ||
            answer.find("\"jov_sid\"") == std::string::npos) {
            ++failures;
        }
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
    return failures;
}

struct Run {
    int count = 0;
    double seconds = 0;
    Usage used;
    int failures = 0;

    double rate() const { return count / seconds; }
};

void report(const char* what, const Run& run) {
    std::printf("%-8s %6d sign-ins in %6.3f s: %8.1f /s   CPU %7.1f us per sign-in (kernel %5.1f us, "
                "%.2f page faults)   failures %d\n",
                what, run.count, run.seconds, run.rate(), run.used.cpu / run.count * 1e6,
                run.used.system / run.count * 1e6, static_cast<double>(run.used.faults) / run.count,
                run.failures);
}

// count sign-ins through the kit from this thread: all submitted at once, or with at most
// inFlight of them waiting for their answers, as a caller that waits before it asks again.
Run kitSignins(AccountLoginApi& login, int count, int inFlight = 0) {
    auto counter = std::make_shared<Counter>(count);
    const Usage usageStart = Usage::now();
    const Clock::time_point start = Clock::now();
    bool finished = true;
    for (int i = 0; i < count && finished; ++i) {
        if (inFlight > 0 && i >= inFlight) {
            finished = counter->waitFor(i - inFlight + 1);
        }
        login.signin(kAccount, kPassword, counter);
    }
    finished = finished && counter->wait();
    Run run{count, secondsSince(start), Usage::now() - usageStart, counter->failures()};
    if (!finished) {
        std::fprintf(stderr, "signin_bench: the kit's sign-ins did not finish\n");
        std::exit(1);
    }
    return run;
}

// count sign-ins through plain libcurl on kThreads threads, each on a connection opened before
// the clock runs.
Run curlSignins(const std::string& url, const std::string& caFile, int count) {
    // The same signed body, signed once; the Date stays valid for the run.
    std::string enciphered = test::StandInCipher::encipher(kPassword, kSecretKey);
    const std::string body = std::string("{\"account\":\"") + kAccount +
                             "\",\"encrypt\":true,\"password\":\"" + enciphered + "\"}";
    const std::string contentType = "application/json; charset=utf-8";
    const std::string md5 = test::SignatureCheck::md5Hex(body);
    char date[64];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", std::gmtime(&now));
    const std::vector<std::string> headerLines = {
        "Content-Type: " + contentType, "Content-MD5: " + md5, std::string("Date: ") + date,
        "Authorization: " +
            test::SignatureCheck::authorization(kAccessId, kSecretKey, contentType, md5, date),
        "Expect:"};
    const std::string signinUrl = url + "/api/signin";
    std::atomic<int> remaining{count};
    std::atomic<int> warmed{0};
    std::atomic<bool> go{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            std::atomic<int> warm{4};
            postSignins(signinUrl, caFile, body, headerLines, warm);
            ++warmed;
            while (!go.load()) {
                std::this_thread::yield();
            }
            failures += postSignins(signinUrl, caFile, body, headerLines, remaining);
        });
    }
    while (warmed.load() < kThreads) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const Usage usageStart = Usage::now();
    const Clock::time_point start = Clock::now();
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    return Run{count, secondsSince(start), Usage::now() - usageStart, failures.load()};
}

// The bytes of the files in folder and below.
long long folderBytes(const QString& folder) {
    long long bytes = 0;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        bytes += QFileInfo(files.next()).size();
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const std::string side = argc > 2 ? argv[2] : "all";
    if (count <= 0 || (side != "all" && side != "kit" && side != "libcurl" && side != "dump")) {
        std::fprintf(stderr, "usage: signin_bench [sign-ins per side] [all|kit|libcurl|dump]\n");
        return 2;
    }
    const bool runKit = side == "all" || side == "kit";
    const bool runCurl = side == "all" || side == "libcurl";
    const bool runDump = side == "all" || side == "dump";
    test::clearProxyEnvironment();

    // The stand-in, in its own process.
    QTemporaryDir folder;
    const std::string ready = folder.filePath("standin.ready").toStdString();
    setenv("PELLORA_STANDIN_ACCESS_ID", kAccessId, 1);
    setenv("PELLORA_STANDIN_SECRET_KEY", kSecretKey, 1);
    setenv("PELLORA_STANDIN_ACCOUNT", kAccount, 1);
    setenv("PELLORA_STANDIN_PASSWORD", kPassword, 1);
    test::PeerProcess standin({PELLORA_STANDIN_PROGRAM, ready, "--no-session-routes"},
                              folder.filePath("standin.log").toStdString());
    std::string url;
    std::string caFile;
    for (int i = 0; i < 300 && url.empty(); ++i) {
        std::ifstream in(ready);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("url=", 0) == 0) {
                url = line.substr(4);
            } else if (line.rfind("ca=", 0) == 0) {
                caFile = line.substr(3);
            }
        }
        if (url.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (url.empty()) {
        std::fprintf(stderr, "signin_bench: the stand-in did not start\n");
        return 1;
    }

    test::TestDeployment deployment({{"tls/ca_bundle", caFile},
                                     {"account/access_id", kAccessId},
                                     {"account/secret_key", kSecretKey},
                                     {"usage/server", url}});
    NetworkSettings::instance().globalInit();
    TaskPoolRegistry::instance().resume();
    auto context = std::make_shared<test::FixedAccountServer>(url);
    NimbConfig::instance().setAccountContext(context);
    NimbConfig::instance().setInfoCollectEnabled(false);
    const QString workFolder = folder.filePath("work");
    NimbConfig::instance().setWorkFolder(workFolder.toStdString());
    AccountLoginApi login;

    std::printf("sign-ins against the account stand-in, %d threads each side; load average %s\n", kThreads,
                bench::loadAverages().c_str());
    if (runKit || runDump) {
        // Warm-up: connections and pool threads exist before the clock runs.
        kitSignins(login, kThreads * 4);
    }
    // The first row is the measure; the second shows what the queue of all the sign-ins waiting
    // at once adds (the plain program never has more than one per thread).
    constexpr int kInFlight = 64;
    Run kit;
    Run kitWindow;
    if (runKit) {
        kit = kitSignins(login, count);
        report("kit", kit);
        kitWindow = kitSignins(login, count, kInFlight);
        report("kit/64", kitWindow);
    }
    Run curl;
    if (runCurl) {
        curl = curlSignins(url, caFile, count);
        report("libcurl", curl);
    }
    if (runKit && runCurl) {
        for (const Run* row : {&kit, &kitWindow}) {
            std::printf("%-8s kit/libcurl rate ratio %.2f   kit CPU per sign-in minus libcurl's %.1f us\n",
                        row == &kit ? "kit" : "kit/64", row->rate() / curl.rate(),
                        (row->used.cpu / row->count - curl.used.cpu / curl.count) * 1e6);
        }
    }
    if (runDump) {
        // Every exchange's dump written to the log file; the clock stops once the files hold them.
        const int dumpedCount = side == "dump" ? count : 1000;
        NimbConfig::instance().setLogLevel(0);
        const long long bytesBefore = folderBytes(workFolder);
        const Usage usageStart = Usage::now();
        const Clock::time_point start = Clock::now();
        Run dumped = kitSignins(login, dumpedCount);
        const bool flushed = flushLogs(std::chrono::minutes(1));
        dumped.seconds = secondsSince(start);
        dumped.used = Usage::now() - usageStart;
        NimbConfig::instance().setLogLevel(1);
        report("kit L0", dumped);
        std::printf("level 0: %.1f KiB of log per sign-in%s\n",
                    (folderBytes(workFolder) - bytesBefore) / 1024.0 / dumpedCount,
                    flushed ? "" : "   (THE LOG DID NOT FLUSH)");
    }

    NimbConfig::instance().setAccountContext(std::weak_ptr<INimbAccountContext>());
    TaskPoolRegistry::instance().shutdown();
    NetworkSettings::instance().globalCleanup();
    return 0;
}
