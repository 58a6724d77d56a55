// The end-to-end transfer program's main. Each suite starts the kit with stores and a deployment of
// its own and shuts it down at its end, and the kit starts once per process: after its release it
// cannot start again, and it reads its deployment once. So a run that selects the tests of several
// suites runs each suite in a process of its own, one after the other, their output as this
// program's, and fails when one of them failed. A run of one suite (ctest runs one test per
// process) runs here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

using Suites = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Runs this program with arguments (its name first), its output to the file at output, or to this
// program's output when output is empty; its wait status, -1 when it could not start.
int runProgram(const std::vector<std::string>& arguments, const std::string& output) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    std::fflush(stdout);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}

// The tests the arguments select, by suite, in the order they run: as this program lists them.
Suites selectedTests(std::vector<std::string> arguments) {
    char path[] = "/tmp/pellora-end-to-end-list-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        return {};
    }
    close(fd);
    arguments.push_back("--gtest_list_tests");
    runProgram(arguments, path);
    std::ifstream listing(path);
    Suites suites;
    std::string line;
    while (std::getline(listing, line)) {
        if (line.empty()) {
            continue;
        }
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (line[0] != ' ' && !name.empty() && name.back() == '.') {
            suites.emplace_back(name.substr(0, name.size() - 1), std::vector<std::string>());
        } else if (line[0] == ' ' && !suites.empty()) {
            suites.back().second.push_back(suites.back().first + "." + name);
        }
    }
    unlink(path);
    return suites;
}

int runSuitesApart(const std::vector<std::string>& arguments, const Suites& suites) {
    std::vector<std::string> failed;
    for (const auto& [suite, tests] : suites) {
        std::string filter = "--gtest_filter=";
        for (const std::string& test : tests) {
            filter += test + ":";
        }
        std::vector<std::string> own = arguments;
        own.push_back(filter);
        std::printf("[ process  ] %s\n", suite.c_str());
        const int status = runProgram(own, "");
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failed.push_back(suite + " (wait status " + std::to_string(status) + ")");
        }
    }
    std::printf("[ process  ] %zu suites, each in a process of its own: %s\n", suites.size(),
                failed.empty() ? "all passed" : "some failed");
    for (const std::string& suite : failed) {
        std::printf("[ process  ] failed: %s\n", suite.c_str());
    }
    return failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments as given, without the program and any filter, for the processes of the suites.
    std::vector<std::string> arguments{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--gtest_filter=", 0) != 0) {
            arguments.push_back(argv[i]);
        }
    }
    std::vector<std::string> listing(argv, argv + argc);
    ::testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests)) {
        const Suites suites = selectedTests(listing);
        if (suites.size() > 1) {
            return runSuitesApart(arguments, suites);
        }
    }
    return RUN_ALL_TESTS();
}
