#pragma once

#include "pellora/INimbNoticeApi.h"

namespace pellora {

// The notice service's facade; the API it hands out belongs to it and lives as long as it does.
class INimbNotice {
public:
    virtual ~INimbNotice() {}
    virtual INimbNoticeApi* getNoticeApi() = 0;
};

}  // namespace pellora
