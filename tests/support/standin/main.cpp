// The local stand-in of the account and notice services (and a sink for usage events), for run.sh
// and the benchmarks: an HTTPS service on 127.0.0.1 with a throw-away CA. The application key pair
// and the one account come from the environment, never from the command line:
//   PELLORA_STANDIN_ACCESS_ID, PELLORA_STANDIN_SECRET_KEY, PELLORA_STANDIN_ACCOUNT,
//   PELLORA_STANDIN_PASSWORD.
// With --no-session-routes, issued sessions cannot be deleted (long benchmark runs: every session
// would add a route). When the service listens it writes READY_FILE with the lines "url=..." and "ca=..."
// (the CA certificate that verifies it), then serves until SIGTERM or SIGINT.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "support/AccountStandIn.h"
#include "support/NoticeStandIn.h"
#include "support/StandInService.h"
#include "support/TestCa.h"

namespace {

using pellora::test::RecordedRequest;
using pellora::test::StandInAnswer;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

int fail(const std::string& what) {
    std::fprintf(stderr, "pellora-standin: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool sessionRoutes = !(argc == 3 && std::string(argv[2]) == "--no-session-routes");
    if (argc != 2 && sessionRoutes) {
        return fail(
            "usage: pellora-standin READY_FILE [--no-session-routes] (key pair and account in the "
            "environment)");
    }
    const std::string readyFile = argv[1];
    const std::string accessId = environment("PELLORA_STANDIN_ACCESS_ID");
    const std::string secretKey = environment("PELLORA_STANDIN_SECRET_KEY");
    const std::string account = environment("PELLORA_STANDIN_ACCOUNT");
    const std::string password = environment("PELLORA_STANDIN_PASSWORD");
    if (accessId.empty() || secretKey.empty() || account.empty() || password.empty()) {
        return fail("PELLORA_STANDIN_ACCESS_ID, _SECRET_KEY, _ACCOUNT and _PASSWORD must be set");
    }

    // Block the stop signals before any thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::atomic<long> usageEvents{0};
    auto service = std::make_unique<pellora::test::StandInService>();
    pellora::test::AccountStandIn accounts(*service, accessId, secretKey);
    pellora::test::NoticeStandIn notices(*service, accounts);
    accounts.addAccount({account, password, "10001", "Demo", "13800000000"});
    accounts.setSessionRoutes(sessionRoutes);
    service->route(
        "GET", "/jovv6internet/infos.ads",
        [&usageEvents](const RecordedRequest&) {
            ++usageEvents;
            return StandInAnswer::json("{}");
        },
        pellora::test::StandInService::Auth::Unsigned);

    const std::string partial = readyFile + ".part";
    {
        std::ofstream out(partial);
        out << "url=" << service->url() << "\n"
            << "ca=" << pellora::test::TestCa::instance().caFile() << "\n";
        if (!out) {
            return fail("cannot write " + readyFile);
        }
    }
    if (std::rename(partial.c_str(), readyFile.c_str()) != 0) {
        return fail("cannot write " + readyFile);
    }
    std::fprintf(stderr, "pellora-standin: serving %s\n", service->url().c_str());

    int received = 0;
    sigwait(&stopSignals, &received);
    // The service stops first: no handler may run once the stand-ins are gone.
    service.reset();
    std::fprintf(stderr, "pellora-standin: %d sign-in(s) accepted, %d refused, %ld usage event(s)\n",
                 accounts.acceptedSignins(), accounts.refusedSignins(), usageEvents.load());
    return 0;
}
