#pragma once

#include "pellora/Export.h"

namespace pellora {

// A source of cancellation that a task asks before it runs and the retry loop between attempts.
class PELLORA_EXPORT ICancelRooter {
public:
    virtual ~ICancelRooter() {}
    virtual bool isCanceled() = 0;
};

}  // namespace pellora
