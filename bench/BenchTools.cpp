/*
 * Measures time, memory and machine load for the benchmarks, runs the programs they compare
 * against, and prints the comparison rows. A caller takes a time point, does the work and turns it
 * into seconds; for memory it resets the peak before the work and reads it afterwards. Child
 * programs write their output to files named from the caller's scratch prefix, and these are
 * removed once the programs have ended.
 */
#include "BenchTools.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>

#include "support/PeerProcess.h"

namespace pellora::bench {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long long fileSize(const std::string& path) {
    struct stat info {};
    // -1 sets a missing file apart from an empty one, which gives 0.
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

double peakRssMiB() {
    // VmHWM follows resetPeakRss; getrusage never goes down.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // The value is in kB: 20480 gives 20.0 MiB. atof skips the blanks before it and stops
            // at the unit.
            return std::atof(line.c_str() + 6) / 1024.0;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The new peak begins at the memory resident now, not at zero.
bool resetPeakRss() {
    const int fd = open("/proc/self/clear_refs", O_WRONLY);
    const bool done = fd >= 0 && write(fd, "5", 1) == 1;
    if (fd >= 0) {
        close(fd);
    }
    return done;
}

std::string loadAverages() {
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    in >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f, %.2f, %.2f", one, five, fifteen);
    return text;
}

std::string run(const std::vector<std::string>& arguments, const std::string& scratch) {
    const std::string output = scratch + ".out";
    {
        test::PeerProcess process(arguments, output);
        while (process.isRunning()) {
            usleep(1000);
        }
    }
    std::ifstream file(output);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(output.c_str());
    return text;
}

void runTogether(const std::vector<std::vector<std::string>>& commands, const std::string& scratch) {
    std::vector<std::unique_ptr<test::PeerProcess>> processes;
    for (size_t i = 0; i < commands.size(); ++i) {
        // The index keeps the outputs apart: a scratch of "/tmp/put" gives /tmp/put0.out,
        // /tmp/put1.out and so on.
        processes.push_back(
            std::make_unique<test::PeerProcess>(commands[i], scratch + std::to_string(i) + ".out"));
    }
    for (auto& process : processes) {
        while (process->isRunning()) {
            usleep(1000);
        }
    }
    for (size_t i = 0; i < commands.size(); ++i) {
        std::remove((scratch + std::to_string(i) + ".out").c_str());
    }
}

void writeRandomFile(const std::string& path, long long mebibytes, unsigned seed) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::mt19937_64 generator(seed);
    // 131072 words make 1 MiB, refilled for each step, so memory stays small however large the
    // file is.
    std::vector<uint64_t> block(1024 * 1024 / 8);
    for (long long i = 0; i < mebibytes; ++i) {
        for (auto& word : block) {
            word = generator();
        }
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(block.size() * 8));
    }
}

// A ratio above 1 means the kit took longer: 3.0 s against 2.0 s prints 1.50.
void report(const char* what, double kit, double reference, const char* referenceName) {
    std::printf("%-40s kit %7.3f s   %-22s %7.3f s   kit/reference %.2f\n", what, kit, referenceName,
                reference, kit / reference);
}

}  // namespace pellora::bench
