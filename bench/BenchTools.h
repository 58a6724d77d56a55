#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace pellora::bench {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start);
long long fileSize(const std::string& path);
// The peak resident memory of this process since the start or the last resetPeakRss, in MiB.
double peakRssMiB();
// Starts a new peak (Linux: /proc/self/clear_refs); false where the system cannot.
bool resetPeakRss();
// The load averages of the machine, as uptime prints them.
std::string loadAverages();
// Runs a program to its end; its standard output.
std::string run(const std::vector<std::string>& arguments, const std::string& scratch);
// Starts the programs together and waits for all of them.
void runTogether(const std::vector<std::vector<std::string>>& commands, const std::string& scratch);
// A file of pseudo-random bytes (a real file: sparse zeros would flatter a reader).
void writeRandomFile(const std::string& path, long long mebibytes, unsigned seed = 42);
// "kit x s   reference y s   kit/reference r" on one line.
void report(const char* what, double kit, double reference, const char* referenceName);

}  // namespace pellora::bench
