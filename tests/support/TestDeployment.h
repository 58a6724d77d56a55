#pragma once

#include <map>
#include <memory>
#include <string>

class QTemporaryDir;

namespace pellora::test {

// A deployment file of a test's own, loaded as the kit's settings while the object lives; the file
// in force before comes back after.
// Entries are "group/key" = value; unnamed hosts get names below the reserved .test domain.
class TestDeployment {
public:
    using Entries = std::map<std::string, std::string>;

    explicit TestDeployment(const Entries& entries = {});
    TestDeployment(const TestDeployment&) = delete;
    TestDeployment& operator=(const TestDeployment&) = delete;
    ~TestDeployment();

    const std::string& path() const { return path_; }
    static std::map<std::string, std::string> defaults();

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::string path_;
    std::string previous_;
};

}  // namespace pellora::test
