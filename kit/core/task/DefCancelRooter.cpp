#include "core/task/DefCancelRooter.h"

namespace pellora {

DefCancelRooter& DefCancelRooter::instance() {
    static DefCancelRooter rooter;
    return rooter;
}

}  // namespace pellora
