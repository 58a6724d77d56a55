/*
 * Creates the one notice client and lends it out as interface or concrete class; both pointers die
 * with the NimbNotice.
 */
#include "api/NimbNotice.h"

namespace pellora {

NimbNotice::NimbNotice() : noticeApi_(std::make_unique<NimbNoticeApi>()) {}

NimbNotice::~NimbNotice() = default;

INimbNoticeApi* NimbNotice::getNoticeApi() {
    return noticeApi_.get();
}

NimbNoticeApi* NimbNotice::getNoticeApiObject() {
    return noticeApi_.get();
}

}  // namespace pellora
