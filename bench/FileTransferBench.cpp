// Files moved through the kit's file facade (INimbFile) next to the command-line tools, in one run,
// against the same peers: the document service's stand-in (upload request, commit, download
// information, every request signed) and nginx as the TQ7 store (PUT and GET over HTTPS/HTTP/2):
//  1. an upload (whole-file SHA-1, PUT, commit) against `sha1sum` followed by `curl -T`;
//  2. a download with its SHA-1 check against `curl -o` followed by `sha1sum`, and curl alone;
//  3. eight uploads at once against eight `curl -T` at once, with the peak memory per transfer.
// Each time is the best of three runs, so a busy machine disturbs the ratios less; the load of the
// machine is printed with them.
// Usage: file_transfer_bench [file MiB (1024)] [MiB of each of the eight (128)]
#include <stdlib.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchTools.h"
#include "core/transport/NetworkSettings.h"
#include "pellora/INimbModule.h"
#include "support/AccountStandIn.h"
#include "support/DoviFileStandIn.h"
#include "support/DoviStandIn.h"
#include "support/KitAnswer.h"
#include "support/KitHost.h"
#include "support/NginxServer.h"
#include "support/PeerProcess.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

using namespace pellora;
using namespace pellora::bench;

namespace {

constexpr int kRuns = 3;
// The row labels in benchTogether and the usage text spell this number out, so they have to change
// with it.
constexpr int kTogether = 8;
constexpr char kAccessId[] = "YmVuY2gtdHJhbnNmZXItaWQ=";
constexpr char kSecretKey[] = "3e21d1cf96c467e4a56bc330a14c88d99b54babe";
constexpr char kAccount[] = "bench@pellora.test";
constexpr char kPassword[] = "bench parcel";
constexpr char kBucket[] = "bench";

// The peers, the kit signed in, and the tools.
class Bench {
public:
    // The store and the module are held by reference and must outlive this object.
    Bench(const test::NginxServer& store, const std::string& folder, INimbModule& module, Session session)
        : store_(store),
          folder_(folder),
          module_(module),
          session_(std::move(session)),
          file_(module.createFile()) {}

    // Uploads the files at once through the kit; the ids, "" for a failed one.
    std::vector<std::string> upload(const std::vector<std::string>& paths) {
        // Every upload is handed over before the first wait, so they can overlap; each has an
        // answer object of its own, shared with the call.
        std::vector<std::shared_ptr<test::TransferAnswer<FileInfo>>> uploads;
        for (size_t i = 0; i < paths.size(); ++i) {
            uploads.push_back(std::make_shared<test::TransferAnswer<FileInfo>>());
            file_->uploadRoamingFile(session_, "", "0", "file" + std::to_string(i) + ".bin", "7001", "",
                                     paths[i], uploads.back());
        }
        std::vector<std::string> ids;
        // Waiting in the order of the paths keeps ids[i] matched to paths[i], whichever upload
        // ends first. A failed one keeps its place as an empty string.
        for (auto& upload : uploads) {
            const std::string outcome = upload->answer.wait();
            if (outcome != "done") {
                std::printf("kit upload %s\n", outcome.c_str());
            }
            ids.push_back(outcome == "done" ? upload->value.fileid : std::string());
        }
        return ids;
    }

    // Blocks until the answer is in. True means only that the outcome was "done"; benchDownload
    // compares the written file's hash itself.
    bool download(const std::string& id, const std::string& target) {
        auto download = std::make_shared<test::DownloadAnswer>();
        file_->downloadCloudFile(session_, id, target, download);
        const std::string outcome = download->answer.wait();
        if (outcome != "done") {
            std::printf("kit download %s\n", outcome.c_str());
        }
        return outcome == "done";
    }

    // Only builds the command line, so the caller can run it alone, beside others or behind a
    // shell. The object put as name is the file that stored(name) points to.
    std::vector<std::string> curlPut(const std::string& path, const std::string& name) const {
        return {curl_, "-sS", "--http2", "--cacert",
                ca_,   "-T",  path,      store_.url("/" + std::string(kBucket) + "/" + name)};
    }
    std::vector<std::string> curlGet(const std::string& name, const std::string& target) const {
        return {curl_, "-sS", "--http2", "--cacert",
                ca_,   "-o",  target,    store_.url("/" + std::string(kBucket) + "/" + name)};
    }
    // The tool prints 40 hex digits and then the file name; only the digits are kept. With no
    // output the result is empty, which matches no real hash. Some callers drop the result and
    // want only the file read.
    std::string sha1sum(const std::string& path) const {
        return run({sha1sum_, path}, folder_ + "/sum").substr(0, 40);
    }
    const std::string& sha1sumProgram() const { return sha1sum_; }
    // The object's path on the store's disk; an empty name gives the bucket's folder, which
    // benchDownload lists.
    std::string stored(const std::string& name) const {
        return store_.file(std::string(kBucket) + "/" + name);
    }
    const std::string& folder() const { return folder_; }

private:
    const test::NginxServer& store_;
    std::string folder_;
    INimbModule& module_;
    Session session_;
    std::unique_ptr<INimbFile> file_;
    std::string curl_ = test::findProgram("curl");
    std::string sha1sum_ = test::findProgram("sha1sum");
    std::string ca_ = test::TestCa::instance().caFile();
};

// Times the reference rounds first and then the kit's, all on one file. The reference runs its two
// programs one after the other, so its time is the sum of hashing and sending.
void benchUpload(Bench& bench, long long mebibytes) {
    const std::string path = bench.folder() + "/upload.bin";
    writeRandomFile(path, mebibytes);
    bench.sha1sum(path);  // the page cache holds the file for both

    // Larger than any real run, so the first round's time replaces it and later rounds can only
    // lower it.
    double pair = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        bench.sha1sum(path);
        run(bench.curlPut(path, "curl.bin"), bench.folder() + "/put");
        pair = std::min(pair, secondsSince(start));
        // Done after the clock was read. Each round thus creates the object anew, and no curl.bin
        // is left in the folder that benchDownload lists.
        std::remove(bench.stored("curl.bin").c_str());
    }
    double kit = 1e9;
    bool ok = true;
    // From here the peak covers the kit's rounds and not what this process needed earlier, such as
    // for writing the input file.
    resetPeakRss();
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        // The upload stands left of the && so that it still runs after a failed round; ok stays
        // false once any round has failed.
        ok = !bench.upload({path}).front().empty() && ok;
        kit = std::min(kit, secondsSince(start));
    }
    std::remove(path.c_str());

    char what[80];
    std::snprintf(what, sizeof(what), "upload %lld MiB (SHA-1, PUT, commit)", mebibytes);
    report(what, kit, pair, "sha1sum + curl -T");
    // The rate comes from the best round: 1024 MiB in 2.0 s prints 512 MiB/s.
    std::printf("%-40s kit %.0f MiB/s; peak RSS %.1f MiB%s\n", "", mebibytes / kit, peakRssMiB(),
                ok ? "" : "   (AN UPLOAD FAILED)");
}

void benchDownload(Bench& bench, long long mebibytes) {
    const std::string path = bench.folder() + "/source.bin";
    // Seed 7 gives other bytes than benchUpload's file, which uses the default seed 42.
    writeRandomFile(path, mebibytes, 7);
    const std::vector<std::string> ids = bench.upload({path});
    // Taken from the source before it is deleted; each file the kit downloads is compared with
    // this hash.
    const std::string sha1 = bench.sha1sum(path);
    std::remove(path.c_str());
    // Without an id there is nothing to fetch, so no row is printed; upload() has already printed
    // the outcome.
    if (ids.front().empty()) {
        return;
    }
    // curl fetches the same object the kit does: the one the upload stored.
    std::string object;
    for (const auto& entry : QDir(QString::fromStdString(bench.stored(""))).entryList(QDir::Files)) {
        object = entry.toStdString();
    }
    const std::string curlOut = bench.folder() + "/curl.bin";
    const std::string kitOut = bench.folder() + "/kit.bin";
    // An untimed fetch, so that the first timed round does not pay alone for a first read of the
    // object.
    run(bench.curlGet(object, curlOut), bench.folder() + "/warm");
    std::remove(curlOut.c_str());

    double curlAlone = 1e9;
    double pair = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        run(bench.curlGet(object, curlOut), bench.folder() + "/get");
        // One round yields both figures: the clock is read here after the transfer and again after
        // the hash. With 2.0 s for curl and 1.5 s for sha1sum, curlAlone gets 2.0 and pair 3.5.
        curlAlone = std::min(curlAlone, secondsSince(start));
        bench.sha1sum(curlOut);
        pair = std::min(pair, secondsSince(start));
        std::remove(curlOut.c_str());
    }
    double kit = 1e9;
    bool ok = true;
    resetPeakRss();
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        ok = bench.download(ids.front(), kitOut) && ok;
        kit = std::min(kit, secondsSince(start));
        // This second hash is the benchmark's own and stays outside the kit's time. It is skipped
        // once a round has failed, as ok can no longer become true.
        ok = ok && bench.sha1sum(kitOut) == sha1;
        std::remove(kitOut.c_str());
    }

    char what[80];
    std::snprintf(what, sizeof(what), "download %lld MiB + SHA-1 check", mebibytes);
    report(what, kit, pair, "curl -o + sha1sum");
    // The empty label sets this row under the one before it: the same kit time against the
    // transfer without a hash.
    report("", kit, curlAlone, "curl -o alone");
    std::printf("%-40s kit %.0f MiB/s; peak RSS %.1f MiB%s\n", "", mebibytes / kit, peakRssMiB(),
                ok ? "" : "   (A DOWNLOAD FAILED)");
}

// Three ways of sending the same files are timed in turn: curl alone, sha1sum followed by curl,
// and the kit. A round's time runs until the slowest of its transfers has ended.
void benchTogether(Bench& bench, long long mebibytes) {
    std::vector<std::string> paths;
    for (int i = 0; i < kTogether; ++i) {
        paths.push_back(bench.folder() + "/together" + std::to_string(i) + ".bin");
        // Seeds 100 to 107 make the files differ from one another.
        writeRandomFile(paths.back(), mebibytes, 100 + i);
        bench.sha1sum(paths.back());
    }
    double curl = 1e9;
    for (int round = 0; round < kRuns; ++round) {
        std::vector<std::vector<std::string>> commands;
        for (int i = 0; i < kTogether; ++i) {
            // The commands are put together before the clock starts, so only running them is
            // timed.
            commands.push_back(bench.curlPut(paths[i], "together" + std::to_string(i) + ".bin"));
        }
        const auto start = Clock::now();
        runTogether(commands, bench.folder() + "/put");
        curl = std::min(curl, secondsSince(start));
    }
    // The same work as the kit's: each file's SHA-1, then its upload.
    double pairs = 1e9;
    for (int round = 0; round < kRuns; ++round) {
        std::vector<std::vector<std::string>> commands;
        for (int i = 0; i < kTogether; ++i) {
            // With sh -c the first argument after the script is $0, here sha1sum, and $1 is the
            // file. The shift drops the file, so "$@" is then the whole curl command. The && sends
            // the file only if hashing succeeded, and exec puts curl in the shell's place, so the
            // process waited for is curl itself.
            commands.push_back({"/bin/sh", "-c", "\"$0\" \"$1\" >/dev/null && shift && exec \"$@\"",
                                bench.sha1sumProgram()});
            const std::vector<std::string> put = bench.curlPut(paths[i], "pair" + std::to_string(i) + ".bin");
            commands.back().push_back(paths[i]);
            // put begins with the curl program, which is what exec needs as its first word.
            commands.back().insert(commands.back().end(), put.begin(), put.end());
        }
        const auto start = Clock::now();
        runTogether(commands, bench.folder() + "/pair");
        pairs = std::min(pairs, secondsSince(start));
    }
    double kit = 1e9;
    bool ok = true;
    resetPeakRss();
    // Read straight after the reset, this is about what the process holds before the uploads; the
    // last line subtracts it to show their share.
    const double base = peakRssMiB();
    double peak = 0;
    for (int round = 0; round < kRuns; ++round) {
        const auto start = Clock::now();
        // A single call starts all the uploads of the round, and the loop body runs only after the
        // last answer is in.
        for (const std::string& id : bench.upload(paths)) {
            ok = ok && !id.empty();
        }
        kit = std::min(kit, secondsSince(start));
        // The peak is not reset between rounds, so the final figure covers all of them.
        peak = std::max(peak, peakRssMiB());
    }
    for (const std::string& path : paths) {
        std::remove(path.c_str());
    }

    char what[80];
    std::snprintf(what, sizeof(what), "%d uploads of %lld MiB at once", kTogether, mebibytes);
    report(what, kit, curl, "8 x curl -T at once");
    report("", kit, pairs, "8 x sha1sum + curl -T");
    // With 100 MiB before and a peak of 180 MiB, the 80 MiB of growth over 8 uploads prints as
    // 10.0 MiB per transfer.
    std::printf("%-40s peak RSS %.1f MiB (%.1f MiB before they started): %.1f MiB per transfer%s\n", "", peak,
                base, (peak - base) / kTogether, ok ? "" : "   (AN UPLOAD FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
    const long long large = argc > 1 ? std::atoll(argv[1]) : 1024;
    const long long each = argc > 2 ? std::atoll(argv[2]) : 128;
    // atoll gives 0 for text that is not a number, so such an argument ends here too.
    if (large <= 0 || each <= 0) {
        std::fprintf(stderr,
                     "usage: file_transfer_bench [file MiB (1024)] [MiB of each of the eight (128)]\n");
        return 2;
    }
    test::clearProxyEnvironment();
    QTemporaryDir folder;
    test::StandInService accountService;
    test::StandInService documents;
    test::StandInService drive;
    test::AccountStandIn accounts(accountService, kAccessId, kSecretKey);
    accounts.addAccount({kAccount, kPassword, "10020", "Bench", "13900000020"});
    test::DoviStandIn dovi(documents, drive, accounts);
    test::DoviFileStandIn files(dovi, documents);
    test::NginxServer::Options options;
    // nginx accepts PUT only where dav_methods names it, here just below the bucket's path. The
    // access log is off so that writing it does not add to the timed transfers.
    options.serverDirectives = "access_log off;\n    location /" + std::string(kBucket) +
                               "/ { dav_methods PUT; create_full_put_path on; }";
    test::NginxServer store(options);
    QDir().mkpath(QString::fromStdString(store.file(kBucket)));
    test::DoviStores stores;
    stores.uploadChoice = {{"bigtq7_tq7", "tq7"}};
    // The kit is sent to the same server and bucket that curlPut and curlGet address, so both
    // sides move their data through one store.
    stores.tq7Url = store.url("");
    stores.tq7Bucket = kBucket;
    files.setStores(stores);

    test::TestDeployment deployment({{"hosts/account", "127.0.0.1"},
                                     {"hosts/document", "127.0.0.1"},
                                     {"account/access_id", kAccessId},
                                     {"account/secret_key", kSecretKey},
                                     {"tls/ca_bundle", test::TestCa::instance().caFile()}});
    test::KitHost kit(GetNimbModule);
    INimbConfig* config = kit.start(folder.filePath("work").toStdString());
    config->setLogLevel(0);
    config->setInfoCollectEnabled(false);
    kit.setServers(accountService.url(), documents.url());
    const test::KitSignin signin = kit.signIn(kAccount, kPassword, test::KitAnswer::kNoLimit);
    // Every transfer uses this session, so without it the run stops before any row. Later failures
    // do not change the exit status; they show in the printed lines.
    if (signin.outcome != "signed in") {
        std::fprintf(stderr, "file_transfer_bench: sign-in %s\n", signin.outcome.c_str());
        return 1;
    }
    std::printf("load averages at start: %s\n", loadAverages().c_str());
    // Declared after the store and the kit, so it is destroyed before them, as its references
    // require.
    Bench bench(store, folder.path().toStdString(), *kit.module(), signin.session);
    benchUpload(bench, large);
    benchDownload(bench, large);
    benchTogether(bench, each);
    std::printf("load averages at end: %s\n", loadAverages().c_str());
    return 0;
}
