#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/logging/NimbLogTask.h"
#include "core/logging/ReqResDumper.h"

namespace pellora::test {

// Installs itself as the kit's log writer while it lives (the previous writer comes back after)
// and keeps every block written, each block joined into one text. Optionally forwards the blocks
// to another writer, e.g. the daily file writer.
class LogCapture {
public:
    explicit LogCapture(std::shared_ptr<NimbLogTask::ILogWrite> forwardTo = nullptr);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Waits until every task log begun before this call has ended and its block has been written,
    // together with every other block queued; false on time-out.
    bool sync(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // The blocks written so far.
    std::vector<std::string> blocks() const;
    // The first block holding text; "" when none.
    std::string blockContaining(const std::string& text) const;
    // The block the request dump of exchange leaves in a task log of its own (task_dovi) with that id,
    // once written; a failed sync fails the test.
    std::string dumpInTask(unsigned id, const ReqResDumper::Exchange& exchange);
    // Most write calls that overlapped in time.
    int maxConcurrentWrites() const;

private:
    class Writer;

    std::shared_ptr<Writer> writer_;
    std::shared_ptr<NimbLogTask::ILogWrite> previous_;
};

}  // namespace pellora::test
