/*
 * Exercises the process-wide module: one object and one configuration behind GetNimbModule, also
 * when eight threads ask at once, a new facade per create call, and shut-down through release. A
 * release stops the task pools of the process, while the module and its configuration stay
 * reachable. Tests in one process share that state, so the check that needs a running kit gets a
 * fresh process and reports by string, where an empty one means success.
 */
#include "api/NimbModule.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/config/NimbConfig.h"
#include "core/task/PoolThread.h"
#include "core/task/TaskPoolRegistry.h"
#include "support/FreshProcess.h"

namespace pellora {
namespace {

TEST(NimbModule, OneModuleAndOneConfigurationPerProcess) {
    INimbModule* module = GetNimbModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module, GetNimbModule());
    EXPECT_EQ(module->getConfig(), module->getConfig());
    EXPECT_EQ(module->getConfig(), &NimbConfig::instance());
    EXPECT_EQ(getModuleConfig(), module->getConfig());
}

TEST(NimbModule, ConcurrentFirstCallsCreateOneModule) {
    std::vector<std::future<INimbModule*>> calls;
    for (int i = 0; i < 8; ++i) {
        // The async policy gives each call a thread of its own; the default policy might run them
        // one after another inside get().
        calls.push_back(std::async(std::launch::async, [] { return GetNimbModule(); }));
    }
    INimbModule* first = calls.front().get();
    for (size_t i = 1; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].get(), first);
    }
}

TEST(NimbModule, EachDocumentAndFileFacadeIsNew) {
    INimbModule* module = GetNimbModule();
    std::unique_ptr<INimbDovi> first = module->createDovi();
    std::unique_ptr<INimbDovi> second = module->createDovi();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both facades are alive here, so equal addresses could not come from reused memory.
    EXPECT_NE(first->getV3FileApi(), second->getV3FileApi());
    first.reset();
    EXPECT_EQ(second->getV3FileApi(), second->getV3FileApi());
    // A file facade of its own on every call, apart from any document facade's.
    std::unique_ptr<INimbFile> file = module->createFile();
    std::unique_ptr<INimbFile> another = module->createFile();
    ASSERT_NE(file, nullptr);
    EXPECT_NE(file, another);
    EXPECT_NE(file.get(), second->getFile());
}

TEST(NimbModule, FirstReleaseShutsDownAndLaterOnesChangeNothing) {
    INimbModule* module = GetNimbModule();
    EXPECT_TRUE(module->release());
    EXPECT_TRUE(module->release());
    EXPECT_EQ(module, GetNimbModule()) << "the module stays the same object after shut-down";
    EXPECT_EQ(module->getConfig(), &NimbConfig::instance());
}

// Checked on a running kit whatever ran before: in a process of its own, where the module starts.
TEST(NimbModule, ReleaseOnAKitPoolThreadRefusesAndKeepsTheKitRunning) {
    test::expectInFreshProcess([]() -> std::string {
        INimbModule* module = GetNimbModule();
        // Without a running kit the refusal below would prove nothing.
        if (TaskPoolRegistry::isStopped()) {
            return "the kit did not start";
        }
        // The async thread marks itself as a kit pool thread first, which is what makes release
        // return false. Calling get() at once means the refusal is over before the pools are
        // looked at.
        const bool onPoolThread = std::async(std::launch::async, [module] {
                                      setKitPoolThread(true);
                                      return module->release();
                                  }).get();
        if (onPoolThread) {
            return "a release on a kit pool thread went through";
        }
        if (TaskPoolRegistry::isStopped()) {
            return "the refused release stopped the task pools";
        }
        // The refused call changed nothing: the host's release is still the one that shuts down.
        if (!module->release() || !TaskPoolRegistry::isStopped()) {
            return "the host's release did not shut the kit down";
        }
        if (!module->release()) {
            return "a second release did not report the kit as shut down";
        }
        return std::string();
    });
}

}  // namespace
}  // namespace pellora
