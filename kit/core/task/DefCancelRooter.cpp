#include "core/task/DefCancelRooter.h"

namespace pellora {

DefCancelRooter& DefCancelRooter::instance() {
    // Never destroyed: tasks the module drains at exit or unload still read it.
    static auto* rooter = new DefCancelRooter;
    return *rooter;
}

}  // namespace pellora
