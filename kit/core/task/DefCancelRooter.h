#pragma once

#include "pellora/ICancelRooter.h"

namespace pellora {

// The cancel source of synchronous sends: never cancels.
class DefCancelRooter : public ICancelRooter {
public:
    static DefCancelRooter& instance();
    bool isCanceled() override { return false; }
};

}  // namespace pellora
