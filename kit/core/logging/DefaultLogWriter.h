#pragma once

#include <string>
#include <vector>

#include "core/logging/NimbLogTask.h"

namespace pellora {

// Appends log blocks to the day's file (owner-only, 0600) below the configured work folder. Every line feed
// is written as CR LF, so the files read the same wherever they were written.
class DefaultLogWriter : public NimbLogTask::ILogWrite {
public:
    void write(const std::vector<std::vector<std::string>>& blocks) override;

    // Appends the blocks to the day's log file of workFolder; on the first write of a day only
    // the newest files are kept.
    static void writeTo(const std::string& workFolder, const std::vector<std::vector<std::string>>& blocks);
};

}  // namespace pellora
