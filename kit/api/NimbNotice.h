#pragma once

#include <memory>

#include "api/NimbNoticeApi.h"
#include "pellora/INimbNotice.h"

namespace pellora {

// The notice facade: owns its one API object.
class NimbNotice : public INimbNotice {
public:
    NimbNotice();
    ~NimbNotice() override;
    NimbNotice(const NimbNotice&) = delete;
    NimbNotice& operator=(const NimbNotice&) = delete;

    INimbNoticeApi* getNoticeApi() override;
    virtual NimbNoticeApi* getNoticeApiObject();

private:
    std::unique_ptr<NimbNoticeApi> noticeApi_;
};

}  // namespace pellora
