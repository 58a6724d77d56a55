#pragma once

#include <memory>
#include <string>

#include "api/ApiMethod.h"
#include "api/ServiceApi.h"

namespace pellora {

// Base of the notice service's client: unsigned requests to the built-in notice server.
class NoticeBaseApi : public ServiceApi {
public:
    NoticeBaseApi();
    ~NoticeBaseApi() override;

    std::string getServer() override;
    std::unique_ptr<SignReqBuilder> createBuilder(int methodCode);

protected:
    ApiMethod call(int methodCode);
};

}  // namespace pellora
