#include "engine/OpenWindows.h"

#include <unistd.h>

#include "engine/OfficeProcesses.h"
#include "platform/IProcessTable.h"
#include "platform/IWindowList.h"

namespace pellora::detect {

OpenWindows::OpenWindows(const IWindowList& windows) : listed_(windows.visibleWindowProcesses()) {
    if (listed_) {
        shown_.insert(listed_->begin(), listed_->end());
    }
}

const std::vector<qint64>& OpenWindows::listedProcesses() const {
    static const std::vector<qint64> none;
    return listed_ ? *listed_ : none;
}

bool OpenWindows::counts(const ProcessInfo& process) const {
    if (listed_) {
        return shown_.count(process.pid) > 0;
    }
    // Another user's programs hold none of this user's documents, and are never ended here.
    return process.realUid == getuid() && OfficeProcesses::isOfficeProgram(process.name);
}

}  // namespace pellora::detect
