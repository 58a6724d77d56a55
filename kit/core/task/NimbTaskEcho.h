#pragma once

#include <cstdint>
#include <string>

#include "core/task/INimbTaskEcho.h"

namespace pellora {

// Writes a task's course into its thread's task log: the wait before it started, a cancel, a
// failure or an exception, and at its end the block.
class NimbTaskEcho : public INimbTaskEcho {
public:
    NimbTaskEcho();

    void resetTimer() override;
    void onBegin(int taskId, int type) override;
    void onCancel() override;
    void onFail(const std::string& result, const std::string& message) override;
    void onException(const NimbException& exception, int collectFlags) override;
    void onEnd(bool ok, int collectFlags) override;
    ~NimbTaskEcho() override;

    // One line into the running task's log.
    void log(const std::string& line, int level);

protected:
    // Milliseconds since the echo was made (or its timer reset).
    int64_t elapsedMs() const;

private:
    int64_t startMs_;
};

}  // namespace pellora
